#include "codebase/GuidCensus.h"

#include "codebase/AllowComments.h"
#include "codebase/Placeholders.h"
#include "codebase/OwnFiles.h"
#include "guid/GuidFacts.h"
#include "platform/file/FileLayer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_set>
#include <utility>

namespace tbcode {

namespace {

// A GUID's 16 bytes, the census's key for it.
struct GuidKey {
    std::uint64_t high = 0, low = 0;
    bool operator==(const GuidKey&) const = default;
};

GuidKey KeyOf(std::string_view digits)
{
    GuidKey key;
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = digits[i];
        const std::uint64_t nibble = c <= '9' ? std::uint64_t(c - '0') : std::uint64_t(c - 'a' + 10);
        std::uint64_t& half = i < 16 ? key.high : key.low;
        half = half << 4 | nibble;
    }
    return key;
}

// A file's places as the census holds them, made on the thread that read it;
// only the file's index in the census is left to set.
struct ScannedFile {
    std::vector<GuidPlaceIn> places;
    std::vector<GuidKey> keys;        // of each place
    std::vector<std::string> digits;  // of each place
    CensusTexts texts;                // what the places' views show
    std::string skipped;              // why it was passed by
    bool error = false;               // it could not be read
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

ScannedFile ScanFile(tbfile::FileLayer& layer, const std::string& path, const CensusOptions& options)
{
    ScannedFile s;
    TreeText read = ReadTreeFile(layer, path, options.limits);
    if (!read.skipped.empty()) {
        s.skipped = std::move(read.skipped);
        s.error = read.error;
        return s;
    }
    if (IsMappingText(read.text) || IsBaselineText(read.text))
        return s;
    const std::string_view text = read.text;
    s.read = true;
    s.hash = std::hash<std::string_view>()(text);
    std::vector<GuidHit> hits = FindGuids(text, options.bare);
    if (hits.empty())
        return s;
    const PlaceRoles roles(path, read.text);
    std::vector<PlaceMeaning> meanings;
    meanings.reserve(hits.size());
    std::size_t size = 0;
    for (const GuidHit& hit : hits) {
        meanings.push_back(roles.Of(hit));
        const PlaceMeaning& m = meanings.back();
        size += hit.length + m.name.size() + m.thing.size() + m.target.size() + m.declaredIn.size();
    }
    const std::vector<std::size_t> allowedLines = AllowedLines(text);
    s.texts.Reserve(size);
    s.places.reserve(hits.size());
    s.keys.reserve(hits.size());
    s.digits.reserve(hits.size());
    for (std::size_t h = 0; h < hits.size(); ++h) {
        GuidHit& hit = hits[h];
        const PlaceMeaning& m = meanings[h];
        const bool allowed = std::binary_search(allowedLines.begin(), allowedLines.end(), hit.line);
        s.places.push_back({0, hit.line, hit.column, CharacterColumn(text, hit.offset, hit.column), hit.place, m.role,
                            allowed, hit.offset, hit.length, s.texts.Keep(text.substr(hit.offset, hit.length)),
                            s.texts.Keep(m.name), s.texts.Keep(m.thing), s.texts.Keep(m.target),
                            s.texts.Keep(m.declaredIn)});
        s.keys.push_back(KeyOf(hit.digits));
        s.digits.push_back(std::move(hit.digits));
    }
    return s;
}

// Reads and scans the files on up to four threads, each taking the next file
// not yet taken, and hands each scan to `take` in the walk's order as soon as
// the files before it are taken: only the scans of files ahead of the
// slowest one are held at a time.
void ScanFiles(tbfile::FileLayer& layer, const std::vector<std::string>& files, const CensusOptions& options,
               const std::function<void(std::size_t, ScannedFile&)>& take)
{
    std::vector<ScannedFile> scanned(files.size());
    std::vector<bool> done(files.size());
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable taken;
    // How far the readers may run ahead of the taking, so that a slow taker
    // does not leave the whole tree's scans waiting in memory.
    constexpr std::size_t kAhead = 256;
    std::size_t nextTaken = 0;
    bool taking = false; // a thread is handing scans to `take`; it takes those done meanwhile too
    auto work = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                taken.wait(lock, [&] { return i < nextTaken + kAhead; });
            }
            ScannedFile read = ScanFile(layer, files[i], options);
            std::unique_lock<std::mutex> lock(mutex);
            scanned[i] = std::move(read);
            done[i] = true;
            if (taking)
                continue;
            taking = true;
            while (nextTaken < files.size() && done[nextTaken]) {
                const std::size_t t = nextTaken++;
                // Moved out, not assigned over: a string assigned a short one keeps its room.
                ScannedFile s = std::move(scanned[t]);
                lock.unlock();
                take(t, s);
                lock.lock();
                taken.notify_all();
            }
            taking = false;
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
}

// The census's index of the GUIDs met so far, by their 16 bytes: one flat
// table at most half full, where a look-up reads a slot or the few beside it
// (most GUIDs are met once, so most look-ups find nothing).
class GuidIndex {
public:
    // The entry of `key`; when it is new, `fresh` (which becomes its entry).
    std::pair<std::size_t, bool> Find(const GuidKey& key, std::size_t fresh)
    {
        if (2 * (FCount + 1) > FSlots.size())
            Grow();
        for (std::size_t at = Home(key);; at = (at + 1) & (FSlots.size() - 1)) {
            Slot& slot = FSlots[at];
            if (slot.entry == kNone) {
                slot = {key, fresh};
                ++FCount;
                return {fresh, true};
            }
            if (slot.key == key)
                return {slot.entry, false};
        }
    }

private:
    static constexpr std::size_t kNone = std::size_t(-1);
    struct Slot {
        GuidKey key;
        std::size_t entry = kNone;
    };

    std::size_t Home(const GuidKey& key) const
    {
        // Most GUIDs are random, but placeholders differ in a few bits of either half.
        const std::uint64_t mixed = (key.high ^ key.low * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
        return std::size_t(mixed >> 32) & (FSlots.size() - 1);
    }

    void Grow()
    {
        std::vector<Slot> old = std::exchange(FSlots, std::vector<Slot>(std::max<std::size_t>(1024, 2 * FSlots.size())));
        for (const Slot& slot : old)
            if (slot.entry != kNone)
                for (std::size_t at = Home(slot.key);; at = (at + 1) & (FSlots.size() - 1))
                    if (FSlots[at].entry == kNone) {
                        FSlots[at] = slot;
                        break;
                    }
    }

    std::vector<Slot> FSlots;
    std::size_t FCount = 0;
};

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
    // One definition is one thing whatever joins it to others (most GUIDs).
    const std::size_t counted = std::count_if(entry.places.begin(), entry.places.end(), [](const GuidPlaceIn& p) {
        return p.role == PlaceRole::Definition && !p.allowed;
    });
    if (counted < 2)
        return counted;
    std::vector<std::string> modules;
    for (const GuidPlaceIn& p : entry.places)
        if (p.role == PlaceRole::Definition && !p.allowed && p.thing.substr(0, 7) == "module:")
            modules.emplace_back(p.thing.substr(7));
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
        const std::string own = find(std::string(p.thing));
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
                parent[find(std::string(macro->thing))] = find(std::string(p.thing));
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

std::string_view CensusTexts::Keep(std::string_view text)
{
    if (text.empty())
        return {};
    // Blocks large enough that a dense tree's texts take few; a text longer
    // than one gets a block of its own.
    constexpr std::size_t kBlock = std::size_t(1) << 16;
    if (text.size() > FRoom) {
        const std::size_t size = std::max(kBlock, text.size());
        FBlocks.push_back(std::make_unique<char[]>(size));
        FUsed = 0;
        FRoom = size;
    }
    char* at = FBlocks.back().get() + FUsed;
    std::copy(text.begin(), text.end(), at);
    FUsed += text.size();
    FRoom -= text.size();
    return {at, text.size()};
}

void CensusTexts::Reserve(std::size_t size)
{
    if (size > FRoom) {
        FBlocks.push_back(std::make_unique<char[]>(size));
        FUsed = 0;
        FRoom = size;
    }
}

void CensusTexts::Adopt(CensusTexts&& other)
{
    // Before the last block, which may still have room.
    FBlocks.insert(FBlocks.end() - (FBlocks.empty() ? 0 : 1), std::make_move_iterator(other.FBlocks.begin()),
                   std::make_move_iterator(other.FBlocks.end()));
    other = {};
}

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
    // Gathered small, in a deque that grows without moving them, and moved
    // into the census's entries once all are met.
    struct Gathered {
        std::string digits;
        std::vector<GuidPlaceIn> places;
        std::size_t fileCount = 0;
    };
    std::deque<Gathered> gathered;
    GuidIndex indexOf;
    ScanFiles(layer, files, options, [&](std::size_t f, ScannedFile& s) {
        if (!s.skipped.empty())
            census.skipped.push_back({files[f], std::move(s.skipped), s.error});
        census.filesRead += s.read ? 1 : 0;
        if (s.places.empty())
            return;
        const std::size_t file = census.files.size();
        census.files.push_back(files[f]);
        census.fileHashes.push_back(s.hash);
        census.texts->Adopt(std::move(s.texts));
        for (std::size_t h = 0; h < s.places.size(); ++h) {
            const auto [found, fresh] = indexOf.Find(s.keys[h], gathered.size());
            if (fresh)
                gathered.push_back({std::move(s.digits[h]), {}, 0});
            Gathered& entry = gathered[found];
            if (entry.places.empty() || entry.places.back().file != file)
                ++entry.fileCount;
            entry.places.push_back(s.places[h]);
            entry.places.back().file = file;
        }
    });
    indexOf = {};
    census.guids.resize(gathered.size());
    for (std::size_t g = 0; g < gathered.size(); ++g) {
        census.guids[g].digits = std::move(gathered[g].digits);
        census.guids[g].places = std::move(gathered[g].places);
        census.guids[g].fileCount = gathered[g].fileCount;
    }
    gathered.clear();

    for (CensusEntry& entry : census.guids) {
        const auto isDefinition = [](const GuidPlaceIn& p) { return p.role == PlaceRole::Definition; };
        if (!std::is_partitioned(entry.places.begin(), entry.places.end(), isDefinition))
            std::stable_partition(entry.places.begin(), entry.places.end(), isDefinition);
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
        entry.names = std::move(names);
        entry.things = CountThings(entry, census.files);
        if (known)
            if (std::optional<KnownGuid> k = known(entry.digits))
                entry.known = std::make_shared<const KnownGuid>(std::move(*k));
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
