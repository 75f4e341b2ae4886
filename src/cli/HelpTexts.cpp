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
    "  form      read a GUID in any form and show it in another\n"
    "  inspect   tell a GUID's variant, version, and time if it holds one\n"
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
    "Every command takes -q, --quiet (no status lines on standard error).\n"
    "  -V, --version      print the version\n"
    "\n"
    "Run 'tallybox-cli COMMAND --help' for a command's options.\n"
    "Forms: none, plain, registry, static-const, define-guid, ole-create.\n"
    "Messages go to standard error as 'tallybox-cli COMMAND: what and why'.\n"
    "Exit status: 0 success, 1 refused input or failed operation, 2 usage error.\n";

struct Help {
    const char* command;
    const char* text;
};

const Help kHelp[] = {
    {"new",
     "Usage: tallybox-cli new [-n COUNT] [--form FORM] [--v7] [--lower] [--json] [--copy]\n"
     "       tallybox-cli new --v3|--v5 --namespace NS --name TEXT [--form FORM] [--lower] [--json] [--copy]\n"
     "\n"
     "Makes COUNT new GUIDs (default 1) and prints each in FORM, upper case, as\n"
     "the Tallybox window shows them. The two lines of a source-code form are\n"
     "joined by a line feed (by CR LF on the clipboard, as the window copies them).\n"
     "\n"
     "  -n, --count COUNT  how many GUIDs to make (1 or more)\n"
     "  --form FORM        none, plain (default), registry, static-const,\n"
     "                     define-guid or ole-create\n"
     "  --v7               time-ordered version 7 GUIDs (RFC 9562), strictly\n"
     "                     increasing within one run; default: random version 4\n"
     "  --v3, --v5         the name-based GUID of TEXT in the namespace NS\n"
     "                     (version 3: MD5, version 5: SHA-1); the same name and\n"
     "                     namespace always give the same GUID\n"
     "  --namespace NS     dns, url, oid, x500, or any GUID\n"
     "  --name TEXT        the name, taken byte for byte (UTF-8)\n"
     "  --lower            lower-case hex digits\n"
     "  --json             a JSON array of the texts\n"
     "  --copy             also put the output on the clipboard (needs a\n"
     "                     graphical session); it stays there after the command\n"
     "                     ends, until another program takes the clipboard\n"},
    {"form",
     "Usage: tallybox-cli form TEXT...|- [--form FORM] [--lower]\n"
     "\n"
     "Reads each TEXT (or the texts of standard input for -, one per line, blank\n"
     "lines skipped) as a GUID and prints it in FORM (default plain), keeping its\n"
     "letter case. Read are: what Tallybox accepts when pasting (32, 36 or 38\n"
     "characters holding 32 hex digits: bare, dashed, in braces or parentheses),\n"
     "urn:uuid:..., and the static const GUID, DEFINE_GUID and IMPLEMENT_OLECREATE\n"
     "forms with or without their comment line (their lines are read as one\n"
     "text). When a text is refused, each refusal is told on standard error,\n"
     "nothing is printed, and the exit status is 1.\n"
     "\n"
     "  --form FORM        none, plain, registry, static-const, define-guid,\n"
     "                     ole-create\n"
     "  --lower            lower-case hex digits\n"},
    {"inspect",
     "Usage: tallybox-cli inspect GUID...|- [--json] [--lower]\n"
     "\n"
     "Tells for each GUID (in any form that form reads; - reads standard input)\n"
     "its variant and version, and for the time-based versions 1, 6 and 7 the\n"
     "time it was made (ISO 8601, UTC); for versions 1 and 6 also the clock\n"
     "sequence and the node. When a text is no GUID, each refusal is told on\n"
     "standard error with the reason, nothing is printed, and the exit status is 1.\n"
     "\n"
     "  --json             a JSON array of objects with guid, variant, version,\n"
     "                     version_name, and time, clock_sequence, node when known\n"
     "  --lower            lower-case hex digits\n"},
    {"list",
     "Usage: tallybox-cli list [--store PATH] [--wait SECONDS] [--json|--csv] [--lower]\n"
     "\n"
     "Lists the stored GUIDs: ID, GUID and description, one entry per line.\n"
     "A store file that does not exist lists nothing.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --wait SECONDS     wait this long for a program that compacts or writes the\n"
     "                     store (default 2)\n"
     "  --json             a JSON array of {\"id\", \"guid\", \"description\"}\n"
     "  --csv              CSV with the header line id,guid,description\n"
     "  --lower            GUIDs in lower case\n"
     "In the plain listing, control characters in the stored texts are shown\n"
     "escaped, in a pipe too, so that every entry keeps to its line.\n"},
    {"find",
     "Usage: tallybox-cli find TEXT [--store PATH] [--wait SECONDS] [--json|--csv] [--lower]\n"
     "\n"
     "Lists the stored GUIDs whose ID is TEXT, whose description contains TEXT,\n"
     "or whose GUID TEXT is in any form that form reads; letter case is ignored.\n"
     "Exit status 1 when nothing matches.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --wait SECONDS     wait this long for a program that compacts or writes the\n"
     "                     store (default 2)\n"
     "  --json, --csv      output as for list\n"
     "  --lower            GUIDs in lower case\n"},
    {"show",
     "Usage: tallybox-cli show ID [--store PATH] [--wait SECONDS] [--form FORM] [--lower] [--json]\n"
     "\n"
     "Prints the GUID stored under ID in FORM (default plain).\n"
     "Exit status 1 when no GUID is stored under ID.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --wait SECONDS     wait this long for a program that compacts or writes the\n"
     "                     store (default 2)\n"
     "  --form FORM        none, plain, registry, static-const, define-guid,\n"
     "                     ole-create\n"
     "  --lower            lower-case hex digits\n"
     "  --json             the entry as a JSON object {\"id\", \"guid\", \"description\"},\n"
     "                     its guid in FORM\n"},
    {"add",
     "Usage: tallybox-cli add [--store PATH] [--wait SECONDS] [--id ID] [--description TEXT] [GUID|-]\n"
     "\n"
     "Stores GUID (or the GUID read from standard input for -; a new random GUID\n"
     "when none is given) and prints its ID. GUID may be in any form that form\n"
     "reads. Without --id the entry gets the ID that the Tallybox store\n"
     "dialog would propose. Refused while Tallybox has the store file open.\n"
     "\n"
     "  --store PATH        use this store file instead of Tallybox's own\n"
     "  --wait SECONDS      wait this long for another writer to close the store\n"
     "                      file (default 2, 0: fail at once)\n"
     "  --id ID             1 to 7 characters, not beginning with ~; an ID that is\n"
     "                      already stored is refused\n"
     "  --description TEXT  at most 47 characters, all of them in Windows-1252\n"},
    {"delete",
     "Usage: tallybox-cli delete ID [--store PATH] [--wait SECONDS]\n"
     "\n"
     "Deletes the GUID stored under ID. Exit status 1 when there is none.\n"
     "Refused while Tallybox has the store file open.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --wait SECONDS     wait this long for another writer to close the store\n"
     "                     file (default 2, 0: fail at once)\n"},
    {"export",
     "Usage: tallybox-cli export --json|--csv|--header [--store PATH] [--wait SECONDS] [-o FILE] [--lower]\n"
     "\n"
     "Writes every stored GUID as a JSON array, as CSV, or as a C header with\n"
     "one DEFINE_GUID per entry and its description as a comment. The stored\n"
     "texts are written as they are, even to a terminal. FILE is replaced whole\n"
     "or not at all; a symbolic link or a file of another user is refused.\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --wait SECONDS     wait this long for a program that compacts or writes the\n"
     "                     store (default 2)\n"
     "  -o, --output FILE  write to FILE instead of standard output\n"
     "  --lower            GUIDs in lower case\n"},
    {"import",
     "Usage: tallybox-cli import FILE|- [--store PATH] [--wait SECONDS] [--replace] [--json|--csv]\n"
     "\n"
     "Stores the entries of a JSON or CSV file as written by export. The format\n"
     "follows from --json/--csv, else from the file name's extension, else from\n"
     "the content. Every entry is checked first: if any is refused (bad ID, GUID\n"
     "or description, an ID twice in the file, or an ID already stored without\n"
     "--replace) nothing is stored. Refused while Tallybox has the store open.\n"
     "Tells how many entries were imported on standard error (not with -q).\n"
     "\n"
     "  --store PATH       use this store file instead of Tallybox's own\n"
     "  --wait SECONDS     wait this long for another writer to close the store\n"
     "                     file (default 2, 0: fail at once)\n"
     "  --replace          replace entries whose IDs are already stored\n"
     "  --json, --csv      the file's format\n"},
    {"check",
     "Usage: tallybox-cli check [PATH] [--store PATH]\n"
     "\n"
     "Checks a store file, or any keyed data file, and prints its key type,\n"
     "entry counts, and its live and dead bytes. Exit status 1 when the file is\n"
     "not a sound keyed data file. Works while Tallybox has the file open.\n"},
    {"compact",
     "Usage: tallybox-cli compact [PATH] [--store PATH] [--wait SECONDS]\n"
     "\n"
     "Rewrites a store file, or any keyed data file, without its dead space, and\n"
     "tells how many bytes that saved on standard error (not with -q).\n"
     "Refused while Tallybox (or any other writer) has the file open.\n"
     "\n"
     "  --wait SECONDS     wait this long for another writer to close the file\n"
     "                     (default 2, 0: fail at once)\n"},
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
