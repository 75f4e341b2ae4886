#include "codebase/GuidCensus.h"

#include "codebase/Placeholders.h"
#include "codebase/Rekey.h"
#include "guid/GuidFacts.h"

#include <unordered_map>

namespace tbcode {

GuidCensus TakeCensus(const std::vector<std::string>& paths, bool bare, const KnownLookup& known)
{
    GuidCensus census;
    std::unordered_map<std::string, std::size_t> indexOf;
    TreeVisitor visitor;
    visitor.file = [&](const std::string& path, std::string_view text) {
        if (IsMappingText(text))
            return;
        ++census.filesRead;
        std::vector<GuidHit> hits = FindGuids(text, bare);
        if (hits.empty())
            return;
        const std::size_t file = census.files.size();
        census.files.push_back(path);
        for (GuidHit& hit : hits) {
            auto [it, added] = indexOf.try_emplace(hit.digits, census.guids.size());
            if (added) {
                census.guids.push_back({});
                census.guids.back().digits = std::move(hit.digits);
            }
            CensusEntry& entry = census.guids[it->second];
            if (entry.places.empty() || entry.places.back().file != file)
                ++entry.fileCount;
            entry.places.push_back({file, hit.line, hit.column, hit.place});
        }
    };
    visitor.skipped = [&](const SkippedPath& skipped) { census.skipped.push_back(skipped); };
    WalkTree(paths, visitor);

    for (CensusEntry& entry : census.guids) {
        if (known)
            entry.known = known(entry.digits);
        entry.placeholder = PlaceholderReason(entry.digits);
        // A known GUID is what its name says, except the nil and max GUIDs:
        // a name for those does not make them less of a stand-in.
        if (entry.known && entry.placeholder) {
            const GuidFacts facts = InspectGuid(entry.digits);
            if (!facts.nil && !facts.max)
                entry.placeholder.reset();
        }
        entry.duplicate = !entry.known && entry.fileCount > 1;
        census.duplicates += entry.duplicate ? 1 : 0;
        census.placeholders += entry.placeholder ? 1 : 0;
    }
    return census;
}

} // namespace tbcode
