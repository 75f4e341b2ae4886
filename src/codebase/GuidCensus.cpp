#include "codebase/GuidCensus.h"

#include "codebase/AllowComments.h"
#include "codebase/Placeholders.h"
#include "codebase/Rekey.h"
#include "codebase/ScanReport.h"
#include "guid/GuidFacts.h"
#include "platform/file/FileLayer.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tbcode {

namespace {

struct ScannedFile {
    std::vector<GuidHit> hits;
    std::vector<PlaceMeaning> meanings; // of each hit
    std::vector<std::string> texts;     // of each hit
    std::vector<std::size_t> characters; // of each hit: its column in characters
    std::vector<std::size_t> allowedLines;
    std::string skipped;                // why it was passed by
    bool error = false;                 // it could not be read
    std::size_t hash = 0;
    bool read = false;
};

// The column of `offset` in characters: each UTF-8 sequence counts once.
std::size_t CharacterColumn(std::string_view text, std::size_t offset, std::size_t byteColumn)
{
    std::size_t column = 1;
    for (std::size_t i = offset - (byteColumn - 1); i < offset; ++i)
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    return column;
}

// Reads and scans the files on up to four threads, each taking the next file
// not yet taken; the results keep the walk's order.
std::vector<ScannedFile> ScanFiles(tbfile::FileLayer& layer, const std::vector<std::string>& files,
                                   const CensusOptions& options)
{
    std::vector<ScannedFile> scanned(files.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            ScannedFile& s = scanned[i];
            TreeText read = ReadTreeFile(layer, files[i], options.limits);
            if (!read.skipped.empty()) {
                s.skipped = std::move(read.skipped);
                s.error = read.error;
            } else if (!IsMappingText(read.text) && !IsBaselineText(read.text)) {
                s.read = true;
                s.hits = FindGuids(read.text, options.bare);
                s.hash = std::hash<std::string_view>()(read.text);
                if (!s.hits.empty()) {
                    const PlaceRoles roles(files[i], read.text);
                    s.meanings.reserve(s.hits.size());
                    s.texts.reserve(s.hits.size());
                    s.characters.reserve(s.hits.size());
                    for (const GuidHit& hit : s.hits) {
                        s.meanings.push_back(roles.Of(hit));
                        s.texts.emplace_back(read.text.substr(hit.offset, hit.length));
                        s.characters.push_back(CharacterColumn(read.text, hit.offset, hit.column));
                    }
                    s.allowedLines = AllowedLines(read.text);
                }
            }
        }
    };
    const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    const std::size_t helpers = files.size() < 64 ? 0 : cores - 1;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    return scanned;
}

bool InFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool IsHeader(const std::string& path)
{
    return path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0;
}

// Counts the different things among the definitions of one GUID. A header
// inside a module with a form file is part of that module as well as of its
// own name, so a .dec entry, the header's macro and the form set are one.
std::size_t CountThings(const CensusEntry& entry, const std::vector<std::string>& files)
{
    std::vector<std::string> modules;
    for (const GuidPlaceIn& p : entry.places)
        if (p.role == PlaceRole::Definition && !p.allowed && p.thing.rfind("module:", 0) == 0)
            modules.push_back(p.thing.substr(7));
    std::map<std::string, std::string> parent; // union-find over the things
    auto find = [&](std::string key) {
        parent.try_emplace(key, key);
        while (parent[key] != key)
            key = parent[key] = parent[parent[key]];
        return key;
    };
    for (const GuidPlaceIn& p : entry.places) {
        if (p.role != PlaceRole::Definition || p.allowed)
            continue;
        const std::string own = find(p.thing);
        if (IsHeader(files[p.file]))
            for (const std::string& m : modules)
                if (InFolder(files[p.file], m))
                    parent[find("module:" + m)] = own;
        // A .dec entry and the one macro of its header: one thing.
        if (!p.declaredIn.empty()) {
            const GuidPlaceIn* macro = nullptr;
            std::size_t count = 0;
            for (const GuidPlaceIn& q : entry.places)
                if (q.role == PlaceRole::Definition && files[q.file] == p.declaredIn) {
                    macro = &q;
                    ++count;
                }
            if (count == 1)
                parent[find(macro->thing)] = find(p.thing);
        }
    }
    std::set<std::string> roots;
    for (const auto& [key, up] : parent)
        roots.insert(find(key));
    return roots.size();
}

// Whether every place is written as Unity writes its asset GUIDs: 32 hex
// digits that follow no version or variant rule, and built-in resources
// under GUIDs of few digits that are no stand-ins.
bool OnlyUnityPlaces(const CensusEntry& entry)
{
    return std::all_of(entry.places.begin(), entry.places.end(),
                       [](const GuidPlaceIn& p) { return p.place == GuidPlace::YamlGuid || p.place == GuidPlace::Bare; });
}

} // namespace

GuidCensus TakeCensus(tbfile::FileLayer& layer, const std::vector<std::string>& paths, bool bare, const KnownLookup& known,
                      const TreeLimits& limits)
{
    CensusOptions options;
    options.bare = bare;
    options.limits = limits;
    return TakeCensus(layer, paths, options, known);
}

GuidCensus TakeCensus(tbfile::FileLayer& layer, const std::vector<std::string>& paths, const CensusOptions& options,
                      const KnownLookup& known)
{
    GuidCensus census;
    std::vector<std::string> files =
        TreeFiles(layer, paths, [&](const SkippedPath& skipped) { census.skipped.push_back(skipped); });
    if (options.excluded)
        files.erase(std::remove_if(files.begin(), files.end(), options.excluded), files.end());
    std::vector<ScannedFile> scanned = ScanFiles(layer, files, options);
    std::size_t hits = 0;
    for (const ScannedFile& s : scanned)
        hits += s.hits.size();
    // Sized for a GUID per place, so that neither grows on the way: the
    // index's keys are the entries' own digits.
    census.guids.reserve(hits);
    std::unordered_map<std::string_view, std::size_t> indexOf;
    indexOf.reserve(hits);
    for (std::size_t f = 0; f < files.size(); ++f) {
        ScannedFile& s = scanned[f];
        if (!s.skipped.empty())
            census.skipped.push_back({files[f], std::move(s.skipped), s.error});
        census.filesRead += s.read ? 1 : 0;
        if (s.hits.empty())
            continue;
        const std::size_t file = census.files.size();
        census.files.push_back(files[f]);
        census.fileHashes.push_back(s.hash);
        for (std::size_t h = 0; h < s.hits.size(); ++h) {
            GuidHit& hit = s.hits[h];
            PlaceMeaning& meaning = s.meanings[h];
            auto found = indexOf.find(hit.digits);
            if (found == indexOf.end()) {
                census.guids.push_back({});
                census.guids.back().digits = std::move(hit.digits);
                found = indexOf.emplace(census.guids.back().digits, census.guids.size() - 1).first;
            }
            CensusEntry& entry = census.guids[found->second];
            if (entry.places.empty() || entry.places.back().file != file)
                ++entry.fileCount;
            const bool allowed = std::binary_search(s.allowedLines.begin(), s.allowedLines.end(), hit.line);
            entry.places.push_back({file, hit.line, hit.column, s.characters[h], hit.place, hit.offset, hit.length,
                                    std::move(s.texts[h]), meaning.role, std::move(meaning.name),
                                    std::move(meaning.thing), std::move(meaning.target),
                                    std::move(meaning.declaredIn), allowed});
        }
        s = {};
    }

    for (CensusEntry& entry : census.guids) {
        std::stable_partition(entry.places.begin(), entry.places.end(),
                              [](const GuidPlaceIn& p) { return p.role == PlaceRole::Definition; });
        // A GUID may have many names: past a few, a set finds them again.
        std::vector<std::string_view> names;
        std::unordered_set<std::string_view> seen;
        for (const GuidPlaceIn& p : entry.places) {
            if (p.role != PlaceRole::Definition)
                break;
            ++entry.definitions;
            if (p.name.empty())
                continue;
            const bool fresh = names.size() < 16 ? std::find(names.begin(), names.end(), p.name) == names.end()
                                                 : seen.insert(p.name).second;
            if (fresh) {
                names.push_back(p.name);
                if (names.size() == 16)
                    seen.insert(names.begin(), names.end());
            }
        }
        entry.names.assign(names.begin(), names.end());
        entry.things = CountThings(entry, census.files);
        if (known)
            entry.known = known(entry.digits);
        if (options.allowed)
            entry.allowed = options.allowed(entry.digits);
        // A GUID the settings allow, or that stands only where comments
        // allow it, is listed and judged no further.
        const bool judged = !entry.allowed && std::any_of(entry.places.begin(), entry.places.end(),
                                                          [](const GuidPlaceIn& p) { return !p.allowed; });
        const PlaceholderCheck check = judged ? CheckPlaceholder(entry.digits) : PlaceholderCheck{};
        const bool unity = OnlyUnityPlaces(entry) && !InspectGuid(entry.digits).nil;
        if (check.note) {
            if (!unity)
                entry.note = check.reason;
        } else if (!check.reason.empty() && !unity) {
            entry.placeholder = check.reason;
        }
        // A known GUID is what its name says, except the nil and max GUIDs:
        // a name for those does not make them less of a stand-in.
        if (entry.known && entry.placeholder) {
            const GuidFacts facts = InspectGuid(entry.digits);
            if (!facts.nil && !facts.max)
                entry.placeholder.reset();
        }
        if (entry.known)
            entry.note.reset();
        // A known GUID is expected in many places; it is a fault only where
        // the tree gives it names of its own that differ.
        entry.duplicate = judged && entry.things > 1 && (!entry.known || entry.names.size() > 1);
        census.duplicates += entry.duplicate ? 1 : 0;
        census.placeholders += entry.placeholder ? 1 : 0;
        census.notes += entry.note ? 1 : 0;
    }
    return census;
}

} // namespace tbcode
