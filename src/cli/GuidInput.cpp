#include "cli/GuidInput.h"

#include "cli/Output.h"

namespace tbcli {

std::vector<GuidInput> GuidInputs(const ParsedArgs& parsed, const char* needed)
{
    if (parsed.Operands().empty())
        throw UsageError{std::string(needed) + " is needed"};
    std::vector<GuidInput> inputs;
    bool stdinRead = false;
    for (const std::string& operand : parsed.Operands()) {
        if (operand != "-") {
            inputs.push_back({operand, ReadGuidText(operand)});
            continue;
        }
        if (stdinRead)
            throw UsageError{"- (standard input) is given twice"};
        stdinRead = true;
        for (std::string& text : SplitGuidTexts(ReadWholeFile("-"))) {
            GuidReading reading = ReadGuidText(text);
            inputs.push_back({std::move(text), std::move(reading)});
        }
    }
    return inputs;
}

} // namespace tbcli
