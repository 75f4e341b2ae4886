#pragma once
// What a GUID is called, in layers: the description of a stored entry that
// holds it, then the names the user imported, then the shipped lists.
#include "cli/CommandLine.h"
#include "codebase/GuidCensus.h"
#include "names/NameLibrary.h"
#include "store/StoreLocation.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tbcli {

// The user's name library, beside the window's own store; empty when the
// data folder is unknown.
std::string UserNameLibraryPath(tbfile::FileLayer& files);
// The shipped lists: beside the program (in a build, as the help file), else
// in share/tallybox/ of the installation it sits in; empty when there is none.
std::string ShippedNameLibraryPath(tbfile::FileLayer& files);

// The store whose entries name GUIDs: the one named with --store, else the
// window's own (an empty location when the data folder is unknown: then no
// GUID is named from a store, and the command goes on).
tbstore::StoreLocation NamingStore(tbfile::FileLayer& files, const ParsedArgs& parsed);

// A name as shown: its source says the layer when the source does not.
std::string ShownSource(const tbnames::GuidName& name);

class GuidNamer {
public:
    // `store`: the store whose entries name GUIDs first (read when first
    // needed, when it is there). A name library that cannot be read, or is
    // damaged, fails (CommandFailure) here or at the lookup that meets it.
    // The window's own store when it cannot be read is said once and
    // names nothing, except for a census lookup (Lookup()), which fails.
    GuidNamer(tbfile::FileLayer& files, const tbstore::StoreLocation& store);
    ~GuidNamer();

    // The names and sources of a GUID (32 hex digits, either case).
    std::optional<tbcode::KnownGuid> Find(const std::string& digits);
    // As a lookup for a census; first reads both libraries whole and checks
    // them, so that a damaged library is refused before any GUID is judged.
    tbcode::KnownLookup Lookup();

    // The names of a GUID in the libraries (not the store), user's first.
    std::vector<tbnames::GuidName> LibraryNames(const std::string& digits);
    // The GUIDs the store names.
    std::size_t StoredNames();
    // The layers of the libraries with their counts: the user's, then the shipped.
    std::vector<tbnames::LayerCount> UserLayers() const;
    std::vector<tbnames::LayerCount> ShippedLayers() const;

private:
    void ReadStore();

    tbfile::FileLayer& FFiles;
    tbstore::StoreLocation FStore;
    bool FStoreRead = false;
    bool FStrict = false;
    std::unordered_map<std::string, tbcode::KnownGuid> FStored;
    std::unique_ptr<tbnames::NameLibrary> FLibrary;
    std::unique_ptr<tbnames::NameLibrary> FShipped;
};

} // namespace tbcli
