/*
 * Names GUIDs from three sources: store entries, the user's name library in the window program's
 * store folder, and the shipped library beside the program. GuidNamer opens both libraries when it
 * is built and reads the store once, on first need. Find uses a stored entry as the main name when
 * one exists, then adds library names, user library first. Names that differ are kept in `more`.
 * Lookup verifies the libraries and reads the store strictly. It returns a closure holding `this`,
 * so the namer must outlive that closure.
 */
#include "cli/GuidNames.h"

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/StoreChoice.h"
#include "codebase/GuidScanner.h"
#include "platform/ProgramFile.h"
#include "platform/file/FileLayer.h"
#include "store/EntryRules.h"
#include "store/StoreSession.h"

#include <algorithm>

namespace tbcli {

namespace {

std::unique_ptr<tbnames::NameLibrary> OpenLibrary(tbfile::FileLayer& files, const std::string& path)
{
    // An empty path means there is no library, and the null pointer is skipped by every user of
    // the two libraries.
    if (path.empty())
        return nullptr;
    try {
        return std::make_unique<tbnames::NameLibrary>(files, path);
    } catch (const tbnames::NameLibraryError& e) {
        throw CommandFailure{e.what(), kExitError};
    }
}

} // namespace

std::string UserNameLibraryPath(tbfile::FileLayer& files)
{
    const tbstore::StoreLocation own =
        tbstore::DefaultStoreLocation(files, tbstore::kWindowProgramName, tbstore::WindowProgramFolder(files));
    // With no default store folder the path stays empty, so no user library is opened.
    return own.folder.empty() ? std::string() : tbnames::NameLibraryPath(own.folder);
}

std::string ShippedNameLibraryPath(tbfile::FileLayer& files)
{
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return {};
    // bin/ of a build; /usr/bin/ -> /usr/share/tallybox/; /usr/lib/tallybox/ -> /usr/share/tallybox/.
    for (const char* place : {"", "../share/tallybox/", "../../share/tallybox/"}) {
        const std::string path = folder + place + tbnames::kShippedLibraryFileName;
        if (files.Inspect(path).exists())
            return path;
    }
    return {};
}

tbstore::StoreLocation NamingStore(tbfile::FileLayer& files, const ParsedArgs& parsed)
{
    if (parsed.Has("store"))
        return StorePath(files, parsed);
    return tbstore::DefaultStoreLocation(files, tbstore::kWindowProgramName, tbstore::WindowProgramFolder(files));
}

std::string ShownSource(const tbnames::GuidName& name)
{
    // A source that already starts with "layer:" is shown as it is. Otherwise it is prefixed:
    // layer "sdk" with source "foo.h" shows "sdk: foo.h".
    if (name.source.size() > name.layer.size() && name.source.compare(0, name.layer.size(), name.layer) == 0 &&
        name.source[name.layer.size()] == ':')
        return name.source;
    return name.layer + ": " + name.source;
}

GuidNamer::GuidNamer(tbfile::FileLayer& files, const tbstore::StoreLocation& store)
    : FFiles(files), FStore(store), FLibrary(OpenLibrary(files, UserNameLibraryPath(files))),
      FShipped(OpenLibrary(files, ShippedNameLibraryPath(files)))
{
}

GuidNamer::~GuidNamer() = default;

void GuidNamer::ReadStore()
{
    if (FStoreRead)
        return;
    // The flag is set before reading, so a failed read is never tried again on later calls.
    FStoreRead = true;
    try {
        if (!FStore.path.empty() && StoreThere(FFiles, FStore)) {
            for (const tbstore::StoredEntry& e : tbstore::StoreSession(FFiles, FStore, tbstore::Access::Read).Entries()) {
                const std::string name = e.description.empty() ? "(no description)" : e.description;
                // try_emplace keeps the first entry when several store entries share one GUID key.
                FStored.try_emplace(tbstore::GuidKey(e.guid), tbcode::KnownGuid{name, "stored under ID " + e.id, {}});
            }
        }
    } catch (...) {
        // In strict mode any failure is fatal. Otherwise a store named with --store rethrows its
        // own error, and only the default store falls back to a warning.
        if (FStrict)
            throw CommandFailure{"the store " + FStore.path + " cannot be read; without it the GUIDs to keep are unknown",
                                 kExitError};
        if (!FStore.isDefault)
            throw;
        Complain("the store " + FStore.path + " cannot be read; GUIDs are not named from it");
    }
}

std::vector<tbnames::GuidName> GuidNamer::LibraryNames(const std::string& digits)
{
    std::vector<tbnames::GuidName> names;
    try {
        // The user library is searched before the shipped one, so its names come first.
        for (tbnames::NameLibrary* library : {FLibrary.get(), FShipped.get()})
            if (library)
                for (tbnames::GuidName& n : library->Find(digits))
                    names.push_back(std::move(n));
    } catch (const tbnames::NameLibraryError& e) {
        throw CommandFailure{e.what(), kExitError};
    }
    return names;
}

std::optional<tbcode::KnownGuid> GuidNamer::Find(const std::string& digits)
{
    ReadStore();
    // Digits are lower-cased before the lookups, so the case of the input does not matter.
    const std::string key = tbcode::LowerDigits(digits);
    std::optional<tbcode::KnownGuid> known;
    if (const auto it = FStored.find(key); it != FStored.end())
        known = it->second;
    for (const tbnames::GuidName& n : LibraryNames(key)) {
        const std::string source = ShownSource(n);
        if (!known) {
            known = tbcode::KnownGuid{n.name, source, {}};
            continue;
        }
        // A name two lists give is shown once, with the first source.
        if (known->name != n.name && std::none_of(known->more.begin(), known->more.end(),
                                                  [&](const tbcode::KnownName& m) { return m.name == n.name; }))
            known->more.push_back({n.name, source});
    }
    return known;
}

tbcode::KnownLookup GuidNamer::Lookup()
{
    // Strict mode must be set before ReadStore below, because Find called through the closure
    // relies on it.
    FStrict = true;
    try {
        for (tbnames::NameLibrary* library : {FLibrary.get(), FShipped.get()})
            if (library)
                library->Verify();
    } catch (const tbnames::NameLibraryError& e) {
        throw CommandFailure{e.what(), kExitError};
    }
    ReadStore();
    return [this](const std::string& digits) { return Find(digits); };
}

std::size_t GuidNamer::StoredNames()
{
    ReadStore();
    // This counts distinct GUID keys, not store entries, since entries sharing a GUID were merged.
    return FStored.size();
}

std::vector<tbnames::LayerCount> GuidNamer::UserLayers() const
{
    return FLibrary ? FLibrary->Layers() : std::vector<tbnames::LayerCount>{};
}

std::vector<tbnames::LayerCount> GuidNamer::ShippedLayers() const
{
    return FShipped ? FShipped->Layers() : std::vector<tbnames::LayerCount>{};
}

} // namespace tbcli
