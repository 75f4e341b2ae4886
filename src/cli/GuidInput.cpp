#include "cli/GuidInput.h"

#include "cli/Diagnostics.h"
#include "cli/GuidForms.h"
#include "cli/Output.h"

namespace tbcli {

const OptionSpec kFromOption{"from", true};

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

std::vector<GuidInput> GuidInputs(const ParsedArgs& parsed, const char* needed)
{
    if (parsed.Operands().empty())
        throw UsageError{std::string(needed) + " is needed"};
    const std::optional<GuidLayout> from = FromOption(parsed);
    std::vector<GuidInput> inputs;
    bool stdinRead = false;
    for (const std::string& operand : parsed.Operands()) {
        if (operand != "-") {
            inputs.push_back({operand, ReadGuidAs(operand, from)});
            continue;
        }
        if (stdinRead)
            throw UsageError{"- (standard input) is given twice"};
        stdinRead = true;
        for (std::string& text : SplitGuidTexts(ReadWholeFile("-"))) {
            GuidReading reading = ReadGuidAs(text, from);
            inputs.push_back({std::move(text), std::move(reading)});
        }
    }
    return inputs;
}

} // namespace tbcli
