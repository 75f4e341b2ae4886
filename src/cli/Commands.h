#pragma once
#include <string>
#include <vector>

namespace tbfile {
class FileLayer;
}

namespace tbcli {

using Args = std::vector<std::string>;

// Exit statuses of every command.
// The codebase commands follow ripgrep: 0 nothing found, 1 problems found,
// 2 an error (kExitError: a path missing or unreadable, a refusal).
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitError = 2 };

// A command that was refused or failed; `what` is the message.
struct CommandFailure {
    std::string what;
    int status = kExitFailed;
};

// Each command takes the file layer that every file it reads or writes goes
// through, and its arguments (without the command name); it returns the exit
// status; usage errors are thrown as UsageError, failures as
// CommandFailure or StoreError.
int CmdNew(tbfile::FileLayer& files, const Args& args);
int CmdForm(tbfile::FileLayer& files, const Args& args);
int CmdSort(tbfile::FileLayer& files, const Args& args);
int CmdList(tbfile::FileLayer& files, const Args& args);
int CmdFind(tbfile::FileLayer& files, const Args& args);
int CmdShow(tbfile::FileLayer& files, const Args& args);
int CmdAdd(tbfile::FileLayer& files, const Args& args);
int CmdDelete(tbfile::FileLayer& files, const Args& args);
int CmdExport(tbfile::FileLayer& files, const Args& args);
int CmdImport(tbfile::FileLayer& files, const Args& args);
int CmdCheck(tbfile::FileLayer& files, const Args& args);
int CmdCompact(tbfile::FileLayer& files, const Args& args);
int CmdInspect(tbfile::FileLayer& files, const Args& args);
int CmdScan(tbfile::FileLayer& files, const Args& args);
int CmdRekey(tbfile::FileLayer& files, const Args& args);
int CmdNames(tbfile::FileLayer& files, const Args& args);

// The --help text of a command, or of the tool for "".
const char* HelpText(const std::string& command);

} // namespace tbcli
