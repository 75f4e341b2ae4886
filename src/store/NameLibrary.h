#pragma once
// The name library: what GUIDs from imported headers, IDL files and lists are
// called, kept for the user in "GuidNames.tbn" beside the store file, so that
// the tools can say what a GUID they meet is.
//
// Why a file of its own and not the keyed data file: a data file reads its
// whole index into memory when it is opened (for 100 000 names, 100 000 keys
// hashed and checked before the first lookup), and its text keys would hold
// the 32 digits of a GUID only from key type 6 on (72-byte index entries).
// A command that names one GUID would pay for every name in the library:
// opening such a data file of 100 000 keys and reading one record took 145 to
// 200 ms on the development machine, ten times a whole call of `inspect`. The
// name library is written once per import and read by lookups: a hash table
// on disk answers a lookup with three small reads whatever its size, and is
// written from the names in one pass (an import is linear in the entries).
//
// Layout (integers little-endian):
//   header, 40 bytes: "TBGUIDNAMES1" and 4 zero bytes; count (u32); slot
//     count (u32, a power of two, at least twice the count); where the
//     records begin (u64); their length (u64).
//   slots, 20 bytes each: the GUID's 16 bytes, then 1 + the offset of its
//     record in the record area (u32), 0 for an empty slot. A GUID's slot is
//     found from a hash of its bytes, probing onwards.
//   records, in the order imported: the GUID's 16 bytes, the name's length
//     (u16), the source's length (u16), the name, the source.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tbfile {
class File;
}

namespace tbstore {

struct GuidName {
    std::string digits; // 32 lower-case hex digits
    std::string name;
    std::string source; // the file it came from, with a line number
    bool operator==(const GuidName&) const = default;
};

// A library file that cannot be read or written; what() says which and why.
class NameLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char* const kNameLibraryFileName; // "GuidNames.tbn"

// The library in the folder `folder` (the store's folder).
std::string NameLibraryPath(const std::string& folder);

class NameLibrary {
public:
    // Opens the library for lookups; a missing file is an empty library.
    explicit NameLibrary(const std::string& path);
    ~NameLibrary();
    NameLibrary(const NameLibrary&) = delete;
    NameLibrary& operator=(const NameLibrary&) = delete;

    // The name of a GUID (32 hex digits, either case), nothing when unknown.
    std::optional<GuidName> Find(const std::string& digits);

private:
    std::unique_ptr<tbfile::File> FFile;
    std::uint32_t FSlots = 0;
    std::uint64_t FRecords = 0;
    std::uint64_t FRecordsSize = 0;
};

// Every name in the library, in the order imported; none for a missing file.
std::vector<GuidName> ReadNameLibrary(const std::string& path);

// One writer of the library at a time: an import or a forget holds
// "GuidNames.tbn-lock" beside it from reading the names to writing them back,
// so that two at once cannot lose each other's names. A second writer waits
// up to `waitMs` for the first, then fails (NameLibraryError).
class NameLibraryWriter {
public:
    explicit NameLibraryWriter(const std::string& path, int waitMs = 5000);
    ~NameLibraryWriter();
    NameLibraryWriter(const NameLibraryWriter&) = delete;
    NameLibraryWriter& operator=(const NameLibraryWriter&) = delete;

    std::vector<GuidName> Read() const;
    void Write(const std::vector<GuidName>& names) const;

private:
    std::string FPath;
    std::unique_ptr<tbfile::File> FLock;
};

// Writes the library anew with `names` (a GUID named twice keeps its later
// name, in the place of the earlier), through a new file renamed over the old
// one; the folder is made (private) when missing.
void WriteNameLibrary(const std::string& path, const std::vector<GuidName>& names);

} // namespace tbstore
