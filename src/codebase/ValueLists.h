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

// What declares the value list that starts at `valuesAt` (its first "0x";
// `braced`: its last eight values are in braces),
// read back from there: the form the list is in (a macro's, "static const
// GUID name = {...}", or the list alone), and the C name it is given (the
// macro's argument nearest the values, or the name assigned); "" when the
// declaration gives none.
struct ListDeclaration {
    GuidPlace place = GuidPlace::ValueList;
    std::string_view name;
    bool macro = false; // the values are the last arguments of a macro
};
ListDeclaration DeclarationBefore(std::string_view text, std::size_t valuesAt, bool braced);
// The NAME of "#define NAME" whose name ends at `last`; "" when it is none.
std::string_view DefinedNameAt(std::string_view text, std::size_t last);

} // namespace tbcode
