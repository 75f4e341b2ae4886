#pragma once
// The scan's settings file, .tallybox.toml, kept in a repository beside the
// code it speaks of:
//
//   allow = [{ guid = "…", reason = "…" }]   # GUIDs that may stand anywhere
//   exclude = ["vendor/**", "*.generated.cs"] # files left out of the scan
//   baseline = "tallybox-baseline.txt"       # accepted findings
//   bare = true                               # 32 hex digits in a row count too
//   max-filesize = 1048576                    # larger files are passed by
//
// Paths in it are relative to its own folder.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tbfile {
class FileLayer;
}

namespace tbcode {

struct AllowedGuid {
    std::string digits; // 32 lower-case hex digits
    std::string reason;
};

struct ScanConfig {
    std::string file;   // where it was read from; empty when there was none
    std::string folder; // its folder, which its paths are relative to
    std::vector<AllowedGuid> allow;
    std::vector<std::string> exclude;
    std::optional<std::string> baseline; // as written in the file
    std::optional<bool> bare;
    std::optional<std::uint64_t> maxFileSize;
};

struct ScanConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a settings file; ScanConfigError (saying where) when it cannot be
// read or says something this program does not understand.
ScanConfig ReadScanConfig(const std::string& path);

// The .tallybox.toml in the folder of `start` (a file or folder) or the
// nearest folder above it, looking no higher than the top of the repository
// it is in (when it is in none, up to the root); nothing when there is none.
std::optional<std::string> FindScanConfig(tbfile::FileLayer& files, const std::string& start);

// The top folder of the git repository that holds `path` (absolute,
// normalised), or nothing when it is in none.
std::optional<std::string> RepositoryTop(tbfile::FileLayer& files, const std::string& path);

// Whether the configuration's exclude globs leave out `path` (as the walk
// names it). A glob without "/" is matched against each name in the path; one
// with "/" against the path below the configuration's folder and each
// folder on the way to it.
bool ExcludedByConfig(const ScanConfig& config, const std::string& path);

} // namespace tbcode
