#include "cli/Commands.h"

namespace tbcli {

namespace {

const char* const kToolHelp =
    "Usage: tallybox-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Makes GUIDs in the six text forms of Tallybox and works on its store file.\n"
    "\n"
    "GUID commands:\n"
    "  new       make new GUIDs\n"
    "  form      check a GUID text as Tallybox pastes it and show it in a form\n"
    "\n"
    "Store commands (the Tallybox store file, or --store PATH):\n"
    "  list      list the stored GUIDs\n"
    "  find      find stored GUIDs by ID, description or GUID\n"
    "  show      show one stored GUID\n"
    "  add       store a GUID\n"
    "  delete    delete a stored GUID\n"
    "  export    write the stored GUIDs as JSON, CSV or a C header\n"
    "  import    store the GUIDs of a JSON or CSV file\n"
    "\n"
    "File commands:\n"
    "  check     check a store file or any keyed data file\n"
    "  compact   rewrite a keyed data file without dead space\n"
    "\n"
    "Run 'tallybox-cli COMMAND --help' for a command's options.\n"
    "Forms: none, plain, registry, static-const, define-guid, ole-create.\n"
    "Exit status: 0 success, 1 refused input or failed operation, 2 usage error.\n";

struct Help {
    const char* command;
    const char* text;
};

const Help kHelp[] = {
    {"new",
     "Usage: tallybox-cli new [-n COUNT] [--form FORM] [--v7] [--copy]\n"
     "\n"
     "Makes COUNT new GUIDs (default 1) and prints each in FORM, upper case, as\n"
     "the Tallybox window shows them. The source-code forms are two lines joined\n"
     "by CR LF, as the window copies them.\n"
     "\n"
     "  -n, --count COUNT  how many GUIDs to make (1 or more)\n"
     "  --form FORM        none, plain (default), registry, static-const,\n"
     "                     define-guid or ole-create\n"
     "  --v7               time-ordered version 7 GUIDs (RFC 9562), strictly\n"
     "                     increasing within one run; default: random version 4\n"
     "  --copy             also put the output on the clipboard (needs a\n"
     "                     graphical session); it stays there after the command\n"
     "                     ends, until another program takes the clipboard\n"},
    {"form",
     "Usage: tallybox-cli form TEXT|- [--form FORM]\n"
     "\n"
     "Checks TEXT (or each line of standard input for -) as Tallybox checks pasted\n"
     "text: blanks and control characters at both ends are dropped, the rest must\n"
     "be 32, 36 or 38 characters long and hold exactly 32 hex digits. Prints the\n"
     "GUID in FORM (default plain), keeping its letter case. A refused text gets\n"
     "Tallybox's warning on standard error, and the exit status is 1.\n"
     "\n"
     "  --form FORM        none, plain, registry, static-const, define-guid,\n"
     "                     ole-create\n"},
    {"list",
     "Usage: tallybox-cli list [--store PATH] [--json|--csv]\n"
     "\n"
     "Lists the stored GUIDs: ID, GUID and description, one entry per line.\n"
     "A store file that does not exist lists nothing.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --json             a JSON array of {\"id\", \"guid\", \"description\"}\n"
     "  --csv              CSV with the header line id,guid,description\n"},
    {"find",
     "Usage: tallybox-cli find TEXT [--store PATH] [--json|--csv]\n"
     "\n"
     "Lists the stored GUIDs whose ID is TEXT, whose description contains TEXT,\n"
     "or whose GUID TEXT is in any of the six forms; letter case is ignored.\n"
     "Exit status 1 when nothing matches.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --json, --csv      output as for list\n"},
    {"show",
     "Usage: tallybox-cli show ID [--store PATH] [--form FORM]\n"
     "\n"
     "Prints the GUID stored under ID in FORM (default plain).\n"
     "Exit status 1 when no GUID is stored under ID.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --form FORM        none, plain, registry, static-const, define-guid,\n"
     "                     ole-create\n"},
    {"add",
     "Usage: tallybox-cli add [--store PATH] [--id ID] [--description TEXT] [GUID|-]\n"
     "\n"
     "Stores GUID (or the GUID read from standard input for -; a new random GUID\n"
     "when none is given) and prints its ID. GUID is checked as Tallybox checks\n"
     "pasted text. Without --id the entry gets the ID that the Tallybox store\n"
     "dialog would propose. Refused while Tallybox has the store file open.\n"
     "\n"
     "  --store PATH        use this store file instead of Tallybox's own\n"
     "  --id ID             1 to 7 characters, not beginning with ~; an ID that is\n"
     "                      already stored is refused\n"
     "  --description TEXT  at most 47 characters, all of them in Windows-1252\n"},
    {"delete",
     "Usage: tallybox-cli delete ID [--store PATH]\n"
     "\n"
     "Deletes the GUID stored under ID. Exit status 1 when there is none.\n"
     "Refused while Tallybox has the store file open.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"},
    {"export",
     "Usage: tallybox-cli export --json|--csv|--header [--store PATH] [-o FILE]\n"
     "\n"
     "Writes every stored GUID as a JSON array, as CSV, or as a C header with\n"
     "one DEFINE_GUID per entry and its description as a comment.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  -o, --output FILE  write to FILE instead of standard output\n"},
    {"import",
     "Usage: tallybox-cli import FILE|- [--store PATH] [--replace] [--json|--csv]\n"
     "\n"
     "Stores the entries of a JSON or CSV file as written by export. The format\n"
     "follows from --json/--csv, else from the file name's extension, else from\n"
     "the content. Every entry is checked first: if any is refused (bad ID, GUID\n"
     "or description, an ID twice in the file, or an ID already stored without\n"
     "--replace) nothing is stored. Refused while Tallybox has the store open.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --replace          replace entries whose IDs are already stored\n"},
    {"check",
     "Usage: tallybox-cli check [PATH] [--store PATH]\n"
     "\n"
     "Checks a store file, or any keyed data file, and prints its key type,\n"
     "entry counts, and its live and dead bytes. Exit status 1 when the file is\n"
     "not a sound keyed data file. Works while Tallybox has the file open.\n"},
    {"compact",
     "Usage: tallybox-cli compact [PATH] [--store PATH]\n"
     "\n"
     "Rewrites a store file, or any keyed data file, without its dead space.\n"
     "Refused while Tallybox (or any other writer) has the file open.\n"},
};

} // namespace

const char* HelpText(const std::string& command)
{
    for (const Help& h : kHelp)
        if (command == h.command)
            return h.text;
    return kToolHelp;
}

} // namespace tbcli
