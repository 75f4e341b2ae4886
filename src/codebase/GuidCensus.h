#pragma once
// Every GUID found in a set of files with the places it stands, each place
// told by its role: a definition gives the GUID to a thing, a reference names
// a thing defined elsewhere. A duplicate is one GUID given to two different
// things; references never make one. Placeholders are GUIDs no generator
// made. GUIDs the user or the name library knows are named, and still
// duplicates when defined as two different things.
#include "codebase/GuidScanner.h"
#include "codebase/PlaceRoles.h"
#include "codebase/TreeWalk.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

struct KnownName {
    std::string name;
    std::string source;
    bool operator==(const KnownName&) const = default;
};

// What a known GUID is called and where that name comes from: its first name
// (the user's own before the imported, the imported before the shipped), and
// its other names (aliases), each with its source.
struct KnownGuid {
    std::string name;
    std::string source;
    std::vector<KnownName> more;
};

// The names of a GUID (32 lower-case hex digits), or nothing when unknown.
// It throws when what would name it cannot be read: a caller that trusts an
// unknown GUID to be its own (rekey) must not go on then.
using KnownLookup = std::function<std::optional<KnownGuid>(const std::string& digits)>;

// The texts a census's places show (each hit's text as written, the names
// and things the roles give it): kept once, in blocks that never move, so
// that a place holds views of them and no strings of its own.
class CensusTexts {
public:
    std::string_view Keep(std::string_view text);
    // Room for `size` more bytes in one block, no larger than that.
    void Reserve(std::size_t size);
    // Takes the other's blocks over (the views of them stay good).
    void Adopt(CensusTexts&& other);

private:
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::size_t FUsed = 0; // of the last block
    std::size_t FRoom = 0; // left in the last block
};

// The views are of the census's texts (or of texts that outlive the census).
struct GuidPlaceIn {
    std::size_t file = 0; // index into GuidCensus::files
    std::size_t line = 0;
    std::size_t column = 0;    // bytes into the line, from 1
    std::size_t character = 0; // characters into the line, from 1
    GuidPlace place = GuidPlace::Dashed; // the form it is written in
    PlaceRole role = PlaceRole::Definition;
    bool allowed = false; // a "tallybox: allow" comment stands on its line or the one before
    std::size_t offset = 0;              // of the hit's text in the file as read
    std::size_t length = 0;
    std::string_view text;               // the hit's text as written (for a rewrite and its undo)
    std::string_view name;   // the defined name, or the name a reference uses ("" when none)
    std::string_view thing;  // definitions: the identity of what is defined
    std::string_view target; // references that name a file: that file, as a path like the census's
    std::string_view declaredIn; // a .dec entry: the header that declares it, as a path like the census's
};

struct CensusEntry {
    std::string digits; // 32 lower-case hex digits
    // Definitions first, then references, each in the order met.
    std::vector<GuidPlaceIn> places;
    std::size_t fileCount = 0;
    std::size_t definitions = 0; // places that are definitions
    std::size_t things = 0;      // different things the GUID is given to
    std::vector<std::string_view> names; // every name it is defined under (aliases), first met first
    bool duplicate = false;         // given to two or more different things
    std::optional<std::string> placeholder; // why it is one
    std::optional<std::string> note;        // a version or variant no generator writes today
    std::shared_ptr<const KnownGuid> known; // few GUIDs are known
    std::optional<std::string> allowed; // why the settings let it stand anywhere
};

struct GuidCensus {
    // What the places' views show; shared by copies of the census.
    std::shared_ptr<CensusTexts> texts = std::make_shared<CensusTexts>();
    std::vector<std::string> files;     // the text files that hold GUIDs, in walk order
    std::vector<std::size_t> fileHashes; // of each file's text as read, to see it unchanged later
    std::size_t filesRead = 0;          // text files read
    std::vector<CensusEntry> guids;     // in the order first met
    std::vector<SkippedPath> skipped;
    std::size_t duplicates = 0;
    std::size_t placeholders = 0;
    std::size_t notes = 0;
};

// Why a GUID the settings let stand is allowed, or nothing.
using AllowLookup = std::function<std::optional<std::string>(const std::string& digits)>;

struct CensusOptions {
    bool bare = false;
    // Files (as the walk names them) left out, as if they were not there.
    std::function<bool(const std::string& path)> excluded;
    TreeLimits limits; // larger files are passed by
    AllowLookup allowed;
};

// Scans `paths` (files and folders). Places that an allow comment marks are
// listed but count towards no duplicate and no placeholder; nor does any
// place of a GUID the settings allow.
GuidCensus TakeCensus(tbfile::FileLayer& files, const std::vector<std::string>& paths, const CensusOptions& options,
                      const KnownLookup& known);
GuidCensus TakeCensus(tbfile::FileLayer& files, const std::vector<std::string>& paths, bool bare, const KnownLookup& known,
                      const TreeLimits& limits = {});

} // namespace tbcode
