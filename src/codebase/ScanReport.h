#pragma once
// What a scan reports, taken from its census: each finding (a duplicated
// GUID, a placeholder in a file) with the places it stands, the file names
// as the repository knows them, and what a baseline or a change set leaves
// out. The output formats (ScanText, ScanJson, ScanJsonl, ScanSarif,
// ScanGithub) write a report; the command line only chooses among them.
#include "codebase/GuidCensus.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tbcode {

// A note (a GUID of a version or variant no generator writes today) is a
// finding only when the scan is strict.
enum class FindingKind { Duplicate, Placeholder, Note };

struct Finding {
    FindingKind kind = FindingKind::Duplicate;
    std::size_t guid = 0;            // index into GuidCensus::guids
    std::vector<std::size_t> places; // indexes into the GUID's places; the first is where it is reported
};

// A finding as a baseline records it: no line numbers, so that it holds
// while code moves. A duplicate names the files of its definitions; a
// placeholder or a note the one file it stands in.
struct BaselineEntry {
    FindingKind kind = FindingKind::Duplicate;
    std::string guid;               // dashed, lower case
    std::vector<std::string> files; // sorted

    bool operator<(const BaselineEntry& other) const;
    bool operator==(const BaselineEntry& other) const = default;
};

// Where each output writes text.
using TextSink = std::function<void(std::string_view)>;

struct ScanReport {
    const GuidCensus* census = nullptr;
    // Each census file relative to the repository's top (or, outside one,
    // to the current folder), as baselines, SARIF and annotations name it.
    std::vector<std::string> paths;
    std::vector<Finding> findings;        // those that fail the scan
    std::vector<bool> reported;           // per GUID: one of its findings is among them
    std::size_t accepted = 0;             // findings the baseline accepts
    std::size_t outsideChange = 0;        // findings that involve no changed file
    std::vector<BaselineEntry> gone;      // baseline entries that no longer occur
};

struct ReportFilter {
    bool strict = false; // notes are findings too
    std::optional<std::vector<BaselineEntry>> baseline;
    // Files of the change (relative to the same top as `paths`); when set,
    // only findings that involve one of them are reported.
    std::optional<std::unordered_set<std::string>> changed;
};

// `top`: the absolute folder the paths are made relative to.
ScanReport MakeReport(const GuidCensus& census, const std::string& top, const ReportFilter& filter);

// Every finding of the census as a baseline entry, sorted.
std::vector<BaselineEntry> BaselineOf(const ScanReport& report, bool strict);
// A baseline is told by its first line (OwnFiles.h): a scan passes it by.
std::string BaselineText(const std::vector<BaselineEntry>& entries);
// std::runtime_error saying the line when the text is no baseline.
std::vector<BaselineEntry> ReadBaselineText(std::string_view text);

// "duplicate", "placeholder", "note".
const char* KindWord(FindingKind kind);

// The GUID in its dashed form, lower case.
std::string DashedGuid(const std::string& digits);

} // namespace tbcode
