// libFuzzer target: arbitrary bytes read as an import file, as JSON
// (fuzz_import_json) or CSV (fuzz_import_csv). The readers must refuse or
// read them without any memory error, crash or unbounded recursion.
#include "cli/EntryCsv.h"
#include "cli/EntryJson.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
#if FUZZ_JSON
        const tbcli::StoredEntries entries = tbcli::EntriesFromJson(text);
        // What was read writes out and reads back the same.
        if (tbcli::EntriesFromJson(tbcli::EntriesToJson(entries)).size() != entries.size())
            __builtin_trap();
#else
        const tbcli::StoredEntries entries = tbcli::EntriesFromCsv(text);
        if (tbcli::EntriesFromCsv(tbcli::EntriesToCsv(entries)).size() != entries.size())
            __builtin_trap();
#endif
    } catch (const tbcli::EntryFormatError&) {
    }
    return 0;
}
