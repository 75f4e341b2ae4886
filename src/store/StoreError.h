#pragma once
// The failures of the store file, by kind: all that the store core lets out.
// Each front end words them in one place of its own (the command line tool's
// diagnostics, the window's exception display).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tbstore {

enum class StoreErrorKind {
    InUse,        // another program holds the file; holder names it when known
    UnsafeFolder, // the folder (or a store link's target folder) is not the user's alone
    Refused,      // not a regular file of the user's, a link that points nowhere, nothing there
    NotAStore,    // a keyed data file of another kind
    ReadFailure,  // a stored record could not be read
    Failed,       // any other failure of the data file (a full disk, a damaged file, ...)
};

// What was being done when it failed: it decides how the message begins and
// what it says was kept. Opening: for writing; Reading: opening to read too.
enum class StoreWork { Reading, Opening, Writing, Closing, Compacting, Checking };

// A failure of the store file. what() is the reason the window shows below
// the file's name (InUse, NotAStore, Failed: the data file's own text) or,
// for the store's own refusals, a whole sentence that names the file.
class StoreError : public std::runtime_error {
public:
    StoreError(StoreErrorKind kind, StoreWork work, std::string path, const std::string& reason, int32_t code = 0,
               std::string holder = {});

    StoreErrorKind Kind() const { return FKind; }
    StoreWork Work() const { return FWork; }
    const std::string& Path() const { return FPath; }
    int32_t Code() const { return FCode; }
    // "It is held by X (process N)." or empty.
    const std::string& Holder() const { return FHolder; }

private:
    StoreErrorKind FKind;
    StoreWork FWork;
    std::string FPath;
    int32_t FCode;
    std::string FHolder;
};

// A store refused before its file is opened: its folder (or the folder of the
// file a store link points to) is not safe, the file is not a regular file of
// the user's, or a store the user named (or its folder) does not exist.
// what() names the path.
class StoreRefused : public StoreError {
public:
    StoreRefused(const std::string& path, const std::string& sentence, StoreErrorKind kind = StoreErrorKind::Refused,
                 StoreWork work = StoreWork::Reading)
        : StoreError(kind, work, path, sentence)
    {
    }
};

// A stored record could not be read (an input or output error, or a file
// shorter than its index says). what() names the file and the cause.
class StoreReadFailure : public StoreError {
public:
    StoreReadFailure(const std::string& path, const std::string& sentence)
        : StoreError(StoreErrorKind::ReadFailure, StoreWork::Reading, path, sentence)
    {
    }
};

// The same error said of another piece of work.
StoreError DuringWork(const StoreError& e, StoreWork work);

} // namespace tbstore
