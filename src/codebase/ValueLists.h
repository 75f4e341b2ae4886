#pragma once
// The value lists of the C and C++ declarations of a GUID, found in a text:
// "0x" values separated by commas, the last eight in braces (a GUID
// structure's field list) or not (DEFINE_GUID's), with the declaration
// around them when there is one.
#include "codebase/GuidHit.h"

#include <string_view>
#include <vector>

namespace tbcode {

// Appends the lists of `text` to `hits` (line and column not yet set).
void FindValueLists(std::string_view text, std::vector<GuidHit>& hits);

} // namespace tbcode
