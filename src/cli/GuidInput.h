#pragma once
// The GUID texts a command is given: each operand is one text, and "-"
// stands for the texts of standard input, one per line (blank lines skipped,
// a source-code form's lines kept together).
#include "cli/CommandLine.h"
#include "guid/GuidLayouts.h"
#include "guid/GuidReader.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tbcli {

// --from LAYOUT: every text is read as that layout alone. Without it a text
// is read in any form or layout its shape names, and the shapes that several
// layouts share (32 hex digits, 16 bytes of Base64, a decimal) in RFC 9562
// order; a text that two layouts read as different GUIDs is refused.
std::optional<GuidLayout> FromOption(const ParsedArgs& parsed);
GuidReading ReadGuidAs(std::string_view text, std::optional<GuidLayout> from);

// Hands each operand text and its reading to `take` as it is read, so that a
// million lines of standard input are never held twice: a usage error naming
// `needed` when there is no operand. Texts are read as --from says, when the
// command takes it.
// `standardInput`: the text of "-" when the caller has read it already (to go
// through the texts twice); else it is read here.
void ForEachGuidInput(const ParsedArgs& parsed, const char* needed,
                      const std::function<void(std::string_view text, const GuidReading& reading)>& take,
                      const std::string* standardInput = nullptr);
// Standard input, read whole, when an operand is "-"; else empty.
std::string StandardInputOperand(const ParsedArgs& parsed);

} // namespace tbcli
