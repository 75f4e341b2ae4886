#pragma once
// The names that headers, IDL files, EDK2 package declarations and lists give
// GUIDs: DEFINE_GUID (and macros like it), "static const GUID name = {...}",
// "name = {...}" (EDK2 .dec), MIDL_INTERFACE("..."), DECLSPEC_UUID("..."),
// __declspec(uuid("...")), C#'s [Guid("...")], IDL's "uuid(...)" attributes
// and "guid,name" lines of a CSV file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tbcode {

struct FoundName {
    std::string digits; // 32 lower-case hex digits
    std::string name;
    std::size_t line = 0;
};

// The named GUIDs of a source text (a GUID with no name it can tell is left out).
std::vector<FoundName> NamesInSource(std::string_view text);
// The "guid,name" lines of a CSV text; lines whose first field is no GUID
// (a heading) are left out.
std::vector<FoundName> NamesInCsv(std::string_view text);

} // namespace tbcode
