#pragma once
// Gives a copied tree new GUIDs without breaking it: only GUIDs the given
// paths define are rekeyed, never placeholders, known GUIDs or GUIDs the
// paths only refer to; each gets one new GUID, written in every place the
// old one stood there, in that place's own form and letter case. The
// mapping, with each place's original text, is written before any file
// changes, so that an undo gives the same bytes back. Files are replaced in
// one step, keeping everything they had (ReplaceTreeFile).
#include "codebase/GuidCensus.h"
#include "codebase/GuidScanner.h"
#include "codebase/TreeWalk.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

// Old GUID to new GUID, both as 32 lower-case hex digits; in the order met.
using GuidMapping = std::vector<std::pair<std::string, std::string>>;

struct RekeyRequest {
    std::vector<std::string> paths; // as given: the files and folders to rekey
    std::vector<std::string> keep;  // GUIDs (32 lower-case hex digits) never rekeyed
    std::vector<std::string> only;  // when not empty: the only GUIDs rekeyed
};

// What becomes of one GUID of the census.
struct GuidPlan {
    std::size_t guid = 0;  // index into GuidCensus::guids
    std::string to;        // the new GUID's digits; empty when left alone
    std::string why;       // why it is left alone
    std::size_t places = 0; // to be rewritten
    std::size_t files = 0;
};

// One place to rewrite, in a file as the census read it.
struct PlaceEdit {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string oldText, newText;
};

struct FileEdits {
    std::size_t file = 0; // index into GuidCensus::files
    std::vector<PlaceEdit> edits; // in the order they stand
};

struct RekeyPlan {
    std::vector<GuidPlan> guids; // in the census's order
    std::vector<FileEdits> files;
    GuidMapping mapping; // the GUIDs rekeyed
};

// Plans a rekey of what the census found in request.paths. `newDigits`
// makes each new GUID.
RekeyPlan PlanRekey(const GuidCensus& census, const RekeyRequest& request,
                    const std::function<std::string()>& newDigits);

// A place as rewritten: where it stands in the new file and the text it had.
struct PlaceRecord {
    std::string path; // absolute
    std::size_t offset = 0;
    std::string newText, oldText;
};

// The undo information of a rekey: the mapping and every place's old text.
struct MappingFile {
    GuidMapping mapping;
    std::vector<PlaceRecord> places;
};
MappingFile MappingOf(const GuidCensus& census, const RekeyPlan& plan);

struct RekeyedFile {
    std::string path;
    std::size_t places = 0; // GUIDs rewritten in it
};

struct RekeyOutcome {
    std::vector<RekeyedFile> changed;  // rewritten (or, for a dry run, to be)
    std::vector<SkippedPath> skipped;  // binary, links
    std::vector<SkippedPath> failed;   // could not be read or written; left as they were
};

// A file of the plan read again, with its new text.
struct PreparedFile {
    std::string path;
    TreeText read;
    std::string rewritten;
    std::size_t places = 0;
};

struct PreparedRewrite {
    std::vector<PreparedFile> files;
    // Files that could not be read again, changed since the census read
    // them, or that a replace would refuse (read-only, several names,
    // another user's): while any is here, nothing may be written, as a GUID
    // changed in some of its files and not in others breaks the tree.
    std::vector<SkippedPath> refused;
};

// Reads the files of the plan again and makes their new texts; writes nothing.
PreparedRewrite PrepareRewrite(tbfile::FileLayer& files, const GuidCensus& census, const RekeyPlan& plan, const TreeLimits& limits = {});

// Writes the prepared files (none of them refused). A file that changes
// between the two steps is still left alone and reported.
RekeyOutcome CommitRewrite(const PreparedRewrite& prepared);

// Turns a rekey back in `paths`: each new GUID of `map` is written back as
// the old one, in its recorded original text where the place is as rekey
// left it (byte for byte), else in the place's form.
RekeyOutcome UndoMapping(tbfile::FileLayer& files, const std::vector<std::string>& paths, const MappingFile& map, bool dryRun,
                         const TreeLimits& limits = {});

// The mapping file: a first line that says what it is, then "old new" in the
// dashed form, one pair a line, then one line for each place rewritten.
// Reading refuses a file that is not one (std::runtime_error); a file of
// pairs alone (as earlier versions wrote) is read too. Scans and rewrites
// pass mapping files by (OwnFiles.h).
std::string MappingText(const MappingFile& map);
MappingFile ReadMappingText(const std::string& text);

// The path as a mapping file names it: absolute and without "." and "..".
std::string AbsolutePath(const std::string& path);

} // namespace tbcode
