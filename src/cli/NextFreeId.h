#pragma once
#include <string>
#include <vector>

namespace tbcli {

// The ID the window's store dialog would propose for a new entry: walking the
// IDs in ascending text order, the first number missing from the unbroken run
// 1, 2, 3, ... at their start (a non-number ends the walk), written with at
// least three digits ("%03d"). Once IDs of four or more digits sort in among
// the three-digit ones that walk can land on an ID that exists, so the
// proposal moves on until it names no ID in `ids`.
std::string NextFreeId(std::vector<std::string> ids);

} // namespace tbcli
