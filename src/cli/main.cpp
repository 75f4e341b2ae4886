// tallybox-cli: Tallybox's GUID forms and store file from the shell.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/TextIO.h"
#include "platform/file/FileLayer.h"
#include "platform/file/StandardFiles.h"
#include "Version.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

using namespace tbcli;

namespace {

struct Command {
    const char* name;
    int (*run)(tbfile::FileLayer&, const Args&);
};

const Command kCommands[] = {
    {"new", CmdNew},       {"form", CmdForm},       {"list", CmdList},   {"find", CmdFind},
    {"show", CmdShow},     {"add", CmdAdd},         {"delete", CmdDelete}, {"export", CmdExport},
    {"import", CmdImport}, {"check", CmdCheck},     {"compact", CmdCompact}, {"inspect", CmdInspect},
    {"scan", CmdScan},     {"rekey", CmdRekey},     {"names", CmdNames},   {"sort", CmdSort},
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

// The status to end with once standard output has been flushed: a failed
// write (a full disk, /dev/full) is an error even for --help and --version.
int Flushed(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Complain(std::string("writing the output failed: ") + std::strerror(errno));
        return kExitFailed;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (!tbfile::OpenClosedStandardFiles())
        return kExitFailed;
    // Every file the commands touch goes through this one layer.
    tbfile::FileLayer& files = tbfile::RealFiles();
    const Args all(argv + 1, argv + argc);
    if (all.empty()) {
        ComplainUsage("a COMMAND is needed");
        return kExitUsage;
    }
    if (all[0] == "--help" || all[0] == "-h" || all[0] == "help") {
        const std::string topic = all.size() > 1 && all[0] == "help" ? all[1] : "";
        if (!topic.empty() && std::none_of(std::begin(kCommands), std::end(kCommands),
                                           [&topic](const Command& c) { return topic == c.name; })) {
            ComplainUsage("unknown command " + Quoted(topic));
            return kExitUsage;
        }
        std::fputs(HelpText(topic), stdout);
        return Flushed(kExitOk);
    }
    if (all[0] == "--version" || all[0] == "-V") {
        std::printf("tallybox-cli %s\n%s", TALLYBOX_VERSION, TALLYBOX_VERSION_NOTICE);
        return Flushed(kExitOk);
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (all[0] == c.name)
            command = &c;
    if (!command) {
        ComplainUsage("unknown command " + Quoted(all[0]));
        return kExitUsage;
    }
    SetCommandName(command->name);
    // export hands out the stored texts as they are; everything else shows
    // control characters escaped on a terminal.
    SetRawOutput(std::strcmp(command->name, "export") == 0);
    const Args args(all.begin() + 1, all.end());
    if (AsksForHelp(args)) {
        std::fputs(HelpText(command->name), stdout);
        return Flushed(kExitOk);
    }
    try {
        return Flushed(command->run(files, args));
    } catch (const UsageError& e) {
        ComplainUsage(e.what);
        return kExitUsage;
    } catch (const CommandFailure& e) {
        Complain(e.what);
        return e.status;
    } catch (const std::exception& e) {
        Complain(FailureText(e));
        return kExitFailed;
    }
}
