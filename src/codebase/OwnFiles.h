#pragma once
// The files the codebase tools write into a tree, told by their first line:
// rekey's mapping and scan's baseline. A scan or a rewrite passes them by, as
// the GUIDs in them are records of other GUIDs, not places of their own.
#include <string_view>

namespace tbcode {

inline constexpr std::string_view kMappingHead = "# tallybox-cli rekey mapping: old GUID, new GUID";
inline constexpr std::string_view kBaselineHeading = "# Findings of tallybox-cli scan";

inline bool IsMappingText(std::string_view text)
{
    return text.substr(0, kMappingHead.size()) == kMappingHead;
}

inline bool IsBaselineText(std::string_view text)
{
    return text.substr(0, kBaselineHeading.size()) == kBaselineHeading;
}

} // namespace tbcode
