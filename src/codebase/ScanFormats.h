#pragma once
// The output formats of a scan, each writing a report to a sink as it goes
// (nothing is built whole in memory):
//   text   for people: each GUID, its notes, its places;
//   json   one compact document: every GUID with its places, the totals;
//   jsonl  JSON Lines: one object a GUID, the summary last;
//   sarif  SARIF 2.1.0 for code-scanning services: a rule per kind of
//          finding, a result per finding;
//   github workflow commands that annotate a pull request.
#include "codebase/ScanReport.h"

#include <string>
#include <string_view>

namespace tbjson {
class JsonStream;
}

namespace tbcode {

struct FormatOptions {
    bool problemsOnly = false; // text, json, jsonl: only GUIDs with a reported finding
    std::string toolVersion;   // sarif
    std::string top;           // sarif: the absolute folder its paths are relative to
};

void WriteScanText(const ScanReport& report, const FormatOptions& options, const TextSink& sink);
void WriteScanJson(const ScanReport& report, const FormatOptions& options, const TextSink& sink);
void WriteScanJsonl(const ScanReport& report, const FormatOptions& options, const TextSink& sink);
void WriteScanSarif(const ScanReport& report, const FormatOptions& options, const TextSink& sink);
void WriteScanGithub(const ScanReport& report, const FormatOptions& options, const TextSink& sink);

// Shared by the JSON formats.
namespace scanjson {
// A file name: a string when it is valid UTF-8, else {"bytes": Base64}.
void WritePath(tbjson::JsonStream& json, std::string_view path);
// One GUID with its notes and places.
void WriteGuid(tbjson::JsonStream& json, const ScanReport& report, std::size_t guid);
// The totals and what was skipped, as members of the object open now.
void WriteTotals(tbjson::JsonStream& json, const ScanReport& report);
// Whether the GUID is written under the options.
bool Shown(const ScanReport& report, const FormatOptions& options, std::size_t guid);
} // namespace scanjson

} // namespace tbcode
