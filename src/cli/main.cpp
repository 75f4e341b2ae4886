// tallybox-cli: Tallybox's GUID forms and store file from the shell.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/StoreFile.h"
#include "Version.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

using namespace tbcli;

namespace {

struct Command {
    const char* name;
    int (*run)(const Args&);
};

const Command kCommands[] = {
    {"new", CmdNew},       {"form", CmdForm},       {"list", CmdList},   {"find", CmdFind},
    {"show", CmdShow},     {"add", CmdAdd},         {"delete", CmdDelete}, {"export", CmdExport},
    {"import", CmdImport}, {"check", CmdCheck},     {"compact", CmdCompact},
};

bool AsksForHelp(const Args& args)
{
    for (const std::string& a : args) {
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const Args all(argv + 1, argv + argc);
    if (all.empty()) {
        std::fputs(HelpText(""), stderr);
        return kExitUsage;
    }
    if (all[0] == "--help" || all[0] == "-h" || all[0] == "help") {
        std::fputs(HelpText(all.size() > 1 && all[0] == "help" ? all[1] : ""), stdout);
        return kExitOk;
    }
    if (all[0] == "--version") {
        std::printf("tallybox-cli %s\n", TALLYBOX_VERSION);
        return kExitOk;
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (all[0] == c.name)
            command = &c;
    if (!command) {
        std::fprintf(stderr, "tallybox-cli: unknown command '%s'\nRun 'tallybox-cli --help' for the commands.\n",
                     all[0].c_str());
        return kExitUsage;
    }
    const Args args(all.begin() + 1, all.end());
    if (AsksForHelp(args)) {
        std::fputs(HelpText(command->name), stdout);
        return kExitOk;
    }
    try {
        const int status = command->run(args);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "tallybox-cli %s: writing the output failed: %s\n", command->name, std::strerror(errno));
            return kExitFailed;
        }
        return status;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tallybox-cli %s: %s\nRun 'tallybox-cli %s --help' for its usage.\n", command->name,
                     e.what.c_str(), command->name);
        return kExitUsage;
    } catch (const CommandFailure& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tallybox-cli %s: %s\n", command->name, e.what.c_str());
        return kExitFailed;
    } catch (const StoreError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "tallybox-cli %s: %s\n", command->name, e.what.c_str());
        return kExitFailed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tallybox-cli %s: %s\n", command->name, e.what());
        return kExitFailed;
    }
}
