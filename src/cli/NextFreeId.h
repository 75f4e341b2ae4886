#pragma once
#include <string>
#include <vector>

namespace tbcli {

// The ID the window's store dialog would propose for a new entry: walking the
// IDs in the order of the window's list, the first number missing from the unbroken run
// 1, 2, 3, ... at their start (a non-number ends the walk), written with at
// least three digits ("%03d"). Once IDs of four or more digits sort in among
// the three-digit ones that walk can land on an ID that exists, so the
// proposal moves on until it names no ID in `ids`.
// `before` is the list's order (byte order when none is given).
using IdOrder = bool (*)(const std::string& a, const std::string& b);
std::string NextFreeId(std::vector<std::string> ids, IdOrder before = nullptr);

} // namespace tbcli
