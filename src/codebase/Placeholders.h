#pragma once
// GUIDs that no generator made: written by hand as a stand-in and left in.
#include <optional>
#include <string>

namespace tbcode {

// Why the GUID of these 32 hex digits (either case) is a placeholder, or
// nothing when it looks made: the nil and max GUIDs; digits in runs or in
// sequence ("12345678-1234-1234-1234-123456789012", "11111111-2222-...");
// a run of up to eight digits repeated ("deadbeef" four times);
// few different digits; an RFC 9562 GUID with a version no generator writes;
// the NCS and future variants.
std::optional<std::string> PlaceholderReason(const std::string& digits);

} // namespace tbcode
