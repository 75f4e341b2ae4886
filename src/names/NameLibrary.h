#pragma once
// A name library file: what GUIDs are called, every name with where it came
// from, grouped in layers (a shipped list, or one import of the user's). The
// user's imports are kept in "GuidNames.tbn" beside the store file; the lists
// shipped with the program are compiled into the same format at build time.
//
// Why a file of its own and not the keyed data file: a data file reads its
// whole index into memory when it is opened, and its text keys would hold the
// 32 digits of a GUID only from key type 6 on. A command that names one GUID
// would pay for every name in the library, so naming one GUID would grow with
// the library. Here a hash table on disk answers a lookup with three small
// reads whatever its size,
// and every part a lookup reads carries its own checksum, so that a damaged
// file is told, never read as other names. The layout is in FORMAT.md.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tbfile {
class File;
class FileLayer;
}

namespace tbnames {

struct GuidName {
    std::string digits; // 32 lower-case hex digits
    std::string name;
    std::string source; // where the name was read: a file with a line number
    std::string layer;  // the list or import it belongs to
    bool operator==(const GuidName&) const = default;
};

// A layer of a library with the number of its names.
struct LayerCount {
    std::string layer;
    std::size_t names = 0;
    bool operator==(const LayerCount&) const = default;
};

// A library file that cannot be read or written; what() says which and why.
class NameLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char* const kNameLibraryFileName;    // "GuidNames.tbn", the user's
extern const char* const kShippedLibraryFileName; // "KnownGuids.tbn", the shipped lists

// The user's library in the folder `folder` (the store's folder).
std::string NameLibraryPath(const std::string& folder);

class NameLibrary {
public:
    // Opens the library for lookups, checking its header; a missing file is
    // an empty library. A file of the first version (no checksums, one name
    // to a GUID) is read whole and served from memory.
    NameLibrary(tbfile::FileLayer& files, const std::string& path);
    ~NameLibrary();
    NameLibrary(const NameLibrary&) = delete;
    NameLibrary& operator=(const NameLibrary&) = delete;

    // Every name of a GUID (32 hex digits, either case) in the order they
    // were written; none when it is unknown. Throws NameLibraryError when
    // what it reads is damaged.
    std::vector<GuidName> Find(std::string_view digits);
    // The layers with their counts, in the order first written.
    const std::vector<LayerCount>& Layers() const { return FLayers; }
    // Reads the whole file and checks its checksums (before a command
    // that trusts a missing name, such as rekey).
    void Verify();

private:
    std::string FPath;
    std::unique_ptr<tbfile::File> FFile;
    std::vector<LayerCount> FLayers;
    std::vector<GuidName> FOld; // a first-version file, read whole
    std::uint32_t FSlots = 0;
    std::uint64_t FSlotsAt = 0;
    std::uint64_t FRecords = 0;
    std::uint64_t FRecordsSize = 0;
};

// Every name in the library, in file order; none for a missing file. Every
// checksum is verified: a damaged file throws NameLibraryError.
std::vector<GuidName> ReadNameLibrary(tbfile::FileLayer& files, const std::string& path);
// The same from the file's bytes; `path` names it in errors.
std::vector<GuidName> DecodeNameLibrary(std::string_view bytes, const std::string& path);

// The file's bytes for `names`: a GUID's names are kept together in the place
// of its first; a name that a layer gives a GUID again replaces the earlier
// (its newer source), names of other layers stay beside it as aliases.
std::string EncodeNameLibrary(const std::vector<GuidName>& names);

// Writes the library anew through a new file renamed over the old one; the
// folder is made (private) when missing.
void WriteNameLibrary(tbfile::FileLayer& files, const std::string& path, const std::vector<GuidName>& names);

// One writer of the library at a time: an import or a forget holds
// "GuidNames.tbn-lock" beside it from reading the names to writing them back,
// so that two at once cannot lose each other's names. A second writer waits
// up to `waitMs` for the first, then fails (NameLibraryError).
class NameLibraryWriter {
public:
    NameLibraryWriter(tbfile::FileLayer& files, const std::string& path, int waitMs = 5000);
    ~NameLibraryWriter();
    NameLibraryWriter(const NameLibraryWriter&) = delete;
    NameLibraryWriter& operator=(const NameLibraryWriter&) = delete;

    std::vector<GuidName> Read() const;
    void Write(const std::vector<GuidName>& names) const;

private:
    tbfile::FileLayer& FFiles;
    std::string FPath;
    std::unique_ptr<tbfile::File> FLock;
};

} // namespace tbnames
