#pragma once
// Finds GUIDs in the text of a source file, in every form they are written:
// the dashed form bare, in braces, in parentheses, after "urn:uuid:" and in
// an IDL "uuid(...)"; the value lists of the C and C++ declarations
// ("static const GUID", DEFINE_GUID, IMPLEMENT_OLECREATE) and those lists
// alone (a GUID's fields in braces, as .NET's "X" format writes them too);
// 32 hex digits under a "guid:" key (as Unity writes an asset's GUID and
// every reference to it); and, when asked, a word of 32 hex digits (hashes
// look the same).
#include "codebase/GuidHit.h"

#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

// "dashed", "braced", "parenthesised", "urn", "uuid()", "static const GUID",
// "DEFINE_GUID", "IMPLEMENT_OLECREATE", "field list", "value list", "bare",
// "guid:".
const char* PlaceName(GuidPlace place);

// Hex digits (any text) in lower case.
std::string LowerDigits(std::string digits);

// Every GUID in `text`, in the order they stand. `bare`: also words of
// exactly 32 hex digits.
std::vector<GuidHit> FindGuids(std::string_view text, bool bare);

// The text of `hit` (text.substr(hit.offset, hit.length)) written for the
// GUID `digits` instead: the same form, the same letter case, the same
// prefixes and separators; in value lists each value keeps its width when
// the new value fits in it.
std::string RewriteHit(std::string_view hitText, GuidPlace place, const std::string& digits);

} // namespace tbcode
