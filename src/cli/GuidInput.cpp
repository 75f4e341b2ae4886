/*
 * Reads the GUID texts of a command's operands. Each text goes through ReadGuidAs, which uses the
 * --from layout alone when one is given and ReadGuidText otherwise. ForEachGuidInput checks three
 * things before handing any text on: that operands exist, that --from names a layout, and that "-"
 * appears at most once. A bad command line therefore fails before any output. "-" is split into
 * texts by ForEachGuidText, from either the caller's copy of standard input or a fresh read.
 */
#include "cli/GuidInput.h"

#include "cli/Diagnostics.h"
#include "cli/GuidForms.h"
#include "cli/TextIO.h"

#include <algorithm>
#include <utility>

namespace tbcli {

std::optional<GuidLayout> FromOption(const ParsedArgs& parsed)
{
    const auto name = parsed.Value("from");
    if (!name)
        return std::nullopt;
    const auto layout = GuidLayoutFromName(*name);
    if (!layout)
        throw UsageError{"unknown layout " + Quoted(*name) + " (layouts: " + GuidLayoutNames() + ")"};
    return layout;
}

GuidReading ReadGuidAs(std::string_view text, std::optional<GuidLayout> from)
{
    if (!from)
        return ReadGuidText(text);
    GuidReading reading = ReadGuidLayout(*from, text);
    if (!reading.accepted)
        reading.why = std::string("as ") + GuidLayoutName(*from) + ": " + reading.why;
    return reading;
}

std::string StandardInputOperand(const ParsedArgs& parsed)
{
    const auto& operands = parsed.Operands();
    // Reading here consumes standard input, so a caller that needs the texts twice passes this
    // result to ForEachGuidInput as `standardInput`.
    return std::find(operands.begin(), operands.end(), "-") != operands.end() ? ReadWholeFile("-") : std::string();
}

void ForEachGuidInput(const ParsedArgs& parsed, const char* needed,
                      const std::function<void(std::string_view text, const GuidReading& reading)>& take,
                      const std::string* standardInput)
{
    if (parsed.Operands().empty())
        throw UsageError{std::string(needed) + " is needed"};
    const std::optional<GuidLayout> from = FromOption(parsed);
    bool stdinRead = false;
    for (const std::string& operand : parsed.Operands())
        if (operand == "-" && std::exchange(stdinRead, true))
            throw UsageError{"- (standard input) is given twice"};
    for (const std::string& operand : parsed.Operands()) {
        if (operand != "-") {
            take(operand, ReadGuidAs(operand, from));
            continue;
        }
        // Each text of standard input is read with the same --from rule as a plain operand.
        const auto each = [&](std::string_view text) { take(text, ReadGuidAs(text, from)); };
        if (standardInput)
            ForEachGuidText(*standardInput, each);
        else
            ForEachGuidText(ReadWholeFile("-"), each);
    }
}

} // namespace tbcli
