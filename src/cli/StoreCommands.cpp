// The store commands: list, find, show, add, delete, export and import.
#include "cli/CommandOptions.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "cli/EntryCsv.h"
#include "cli/EntryJson.h"
#include "cli/GuidForms.h"
#include "cli/GuidInput.h"
#include "guid/GuidReader.h"
#include "guid/Guidformat.h"
#include "cli/HeaderExport.h"
#include "cli/TextIO.h"
#include "cli/GuidNames.h"
#include "cli/EntrySource.h"
#include "cli/StoreChoice.h"
#include "cli/TextFold.h"
#include "guid/GuidChars.h"

#include "platform/file/WholeFile.h"
#include "platform/uuid/GuidMaker.h"
#include "store/EntryRules.h"
#include "store/StoreSession.h"
#include "store/StoreLocation.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace tbcli {

namespace {

using tbstore::CheckDescription;
using tbstore::CheckId;
using tbstore::Access;
using tbstore::StoreLocation;
using tbstore::StoreSession;

StoredEntries ReadEntries(tbfile::FileLayer& files, const StoreLocation& location, const ParsedArgs& parsed)
{
    if (!StoreThere(files, location))
        return {};
    return StoreSession(files, location, Access::Read, WaitOptions(parsed)).Entries();
}

// The stored entries as a JSON list on standard output, each written as its
// record is read: a large store is never held whole, in entries or in text.
// The records are read through once before anything is written, so that a
// damaged one still leaves no output (the data file keeps them at hand).
void StreamEntriesAsJson(tbfile::FileLayer& files, const StoreLocation& location, const ParsedArgs& parsed)
{
    const bool lower = parsed.Has("lower");
    std::optional<StoreSession> store;
    if (StoreThere(files, location)) {
        store.emplace(files, location, Access::Read, WaitOptions(parsed));
        store->VisitEntries([](const StoredEntry&) {});
    }
    StreamedOut out;
    EntryJsonWriter json(out.Sink());
    if (store)
        store->VisitEntries([&](const StoredEntry& e) {
            if (!lower)
                return json.Add(e);
            StoredEntry lowered = e;
            lowered.guid = InCase(std::move(lowered.guid), true);
            json.Add(lowered);
        });
    json.End();
    out.Finish();
}

void NoOperands(const ParsedArgs& parsed)
{
    if (!parsed.Operands().empty())
        throw UsageError{"unexpected argument " + Quoted(parsed.Operands()[0])};
}

std::string OneOperand(const ParsedArgs& parsed, const char* what)
{
    if (parsed.Operands().size() != 1)
        throw UsageError{parsed.Operands().empty() ? std::string(what) + " is needed"
                                                   : "unexpected argument " + Quoted(parsed.Operands()[1])};
    return parsed.Operands()[0];
}

enum class ListStyle { Text, Json, Csv };

ListStyle ListStyleOption(const ParsedArgs& parsed)
{
    if (parsed.Has("json") && parsed.Has("csv"))
        throw UsageError{"--json and --csv exclude each other"};
    return parsed.Has("json") ? ListStyle::Json : parsed.Has("csv") ? ListStyle::Csv : ListStyle::Text;
}

std::string EntriesAsText(const StoredEntries& entries)
{
    // The IDs as shown, padded to one width in characters (not bytes).
    std::size_t width = 0;
    for (const StoredEntry& e : entries)
        width = std::max(width, CharacterCount(EscapeControls(e.id)));
    std::string out;
    for (const StoredEntry& e : entries) {
        const std::string id = EscapeControls(e.id);
        out += id + std::string(width - CharacterCount(id), ' ') + "  " + e.guid;
        if (!e.description.empty())
            out += "  " + EscapeControls(e.description);
        out += '\n';
    }
    return out;
}

void PrintEntries(StoredEntries entries, ListStyle style, const ParsedArgs& parsed)
{
    if (parsed.Has("lower"))
        LowerGuids(entries);
    switch (style) {
    case ListStyle::Text: WriteOut(EntriesAsText(entries)); break;
    case ListStyle::Json: WriteOut(EntriesToJson(entries)); break;
    case ListStyle::Csv: WriteOut(EntriesToCsv(entries)); break;
    }
}

// Lower case, blanks and line breaks dropped: renderings compare equal
// however their lines were broken or indented.
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (char c : FoldCase(text))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    return out;
}

// Every form of a GUID holds its 32 hex digits: a text with fewer is no GUID.
bool CouldBeGuid(const std::string& text)
{
    return std::count_if(text.begin(), text.end(), guidchars::IsHex) >= 32;
}

// `reading` is what the wanted text reads as, in any form or layout.
bool GuidMatches(const std::string& wanted, const GuidReading& reading, const std::string& storedGuid)
{
    const std::string plain = GuidToPlain(storedGuid);
    if (reading.accepted)
        return FoldCase(reading.digits) == FoldCase(RenderGuid(GuidForm::None, plain));
    const std::string squeezed = Squeezed(wanted);
    if (squeezed.empty())
        return false;
    for (int f = int(GuidForm::None); f <= int(GuidForm::OleCreate); ++f) {
        const std::string rendering = RenderGuid(GuidForm(f), plain);
        if (squeezed == Squeezed(rendering))
            return true;
        // The declaration line of a source form, without its comment line.
        const auto lineBreak = rendering.find('\n');
        if (lineBreak != std::string::npos && squeezed == Squeezed(rendering.substr(lineBreak + 1)))
            return true;
    }
    return false;
}

// A GUID operand for add: the text, standard input for "-", a new GUID for none.
std::string GuidForAdd(const ParsedArgs& parsed)
{
    if (parsed.Operands().size() > 1)
        throw UsageError{"unexpected argument " + Quoted(parsed.Operands()[1])};
    if (parsed.Operands().empty())
        return tb::NewRandomGuidText();
    return GuidOperand(parsed.Operands()[0] == "-" ? ReadWholeFile("-") : parsed.Operands()[0], "the GUID");
}

// The name library's name of a GUID a search names, as a line of its own.
bool PrintLibraryName(tbfile::FileLayer& files, const std::string& digits, bool lower)
{
    GuidNamer namer(files, tbstore::StoreLocation{});
    const std::vector<tbnames::GuidName> named = namer.LibraryNames(tbcode::LowerDigits(digits));
    if (named.empty())
        return false;
    WriteOut(InCase(GuidToPlain(digits), lower) + "  " + EscapeControls(named[0].name) + "  (" +
             EscapeControls(ShownSource(named[0])) + ")" +
             (named.size() > 1 ? "  and " + std::to_string(named.size() - 1) + " more" : "") + "\n");
    return true;
}

// What import keeps of an entry between its check and its storing: its key
// and its GUID's bytes (24 bytes, where the entry's texts take a hundred).
struct ImportKey {
    char id[tbstore::kKeyBytes] = {}; // store bytes, zero-terminated
    std::array<unsigned char, 16> guid{};
    bool operator==(const ImportKey& other) const
    {
        return std::memcmp(id, other.id, sizeof id) == 0 && guid == other.guid;
    }
    std::string Id() const { return tbstore::FromStoreText(id, sizeof id); }
    std::string Guid() const
    {
        char text[36];
        tb::GuidBytesToText(guid.data(), text);
        return std::string(text, sizeof text);
    }
};

// The file to import, read twice: checked whole first, stored after. A
// regular file is read where it is; anything else (standard input, a pipe) is
// copied to a temporary file as the first read goes, so that a bad entry
// ends the copy there.
class ImportInput {
public:
    ImportInput(tbfile::FileLayer& files, const std::string& path) : FPath(path)
    {
        const bool standardInput = path == "-";
        if (!standardInput) {
            FOwn.reset(std::fopen(path.c_str(), "rb"));
            if (!FOwn)
                throw CommandFailure{"cannot read " + path + ": " + std::strerror(errno)};
        }
        FSource = standardInput ? stdin : FOwn.get();
        if (standardInput || tbfile::InspectFollowed(files, path).kind != tbfile::PathKind::Regular) {
            FCopy.reset(std::tmpfile());
            if (!FCopy)
                throw CommandFailure{"cannot keep a copy of " + path + ": " + std::strerror(errno)};
        }
    }

    // At most one entry for every 39 bytes of a regular file (the shortest
    // CSV line); 0 when the size is not known before the read.
    std::size_t EntryBound() const
    {
        if (FCopy)
            return 0;
        const long size = std::fseek(FSource, 0, SEEK_END) == 0 ? std::ftell(FSource) : -1;
        return size > 0 ? std::size_t(size / 39 + 1) : 0;
    }

    // Hands read the bytes from their start: the input itself (copied as it
    // is read) the first time, then its copy.
    void Read(const std::function<void(EntrySource&)>& read)
    {
        std::FILE* from = FCopy && FCopied ? FCopy.get() : FSource;
        std::rewind(from);
        EntrySource in(from, FCopy && !FCopied ? FCopy.get() : nullptr);
        read(in);
        if (!FCopy || FCopied)
            return;
        in.ReadToEnd();
        if (std::fflush(FCopy.get()) != 0)
            throw CommandFailure{"cannot keep a copy of " + FPath + ": " + std::strerror(errno)};
        FCopied = true;
    }

private:
    std::string FPath;
    OwnedFile FOwn;
    std::FILE* FSource = nullptr;
    OwnedFile FCopy;
    bool FCopied = false;
};

// --json, --csv, the file's extension, or else its first character.
bool ImportsJson(const ParsedArgs& parsed, const std::string& file, EntrySource& in)
{
    if (parsed.Has("json") || parsed.Has("csv"))
        return parsed.Has("json");
    const auto endsWith = [&](const char* ext) {
        const std::size_t n = std::strlen(ext);
        return file.size() >= n && FoldCase(file.substr(file.size() - n)) == ext;
    };
    if (endsWith(".json") || endsWith(".csv"))
        return endsWith(".json");
    const auto c = in.PeekNonBlank();
    return c == '[' || c == '{';
}

// The entry numbered `count` + 1 checked: its ID, description and GUID. Its
// GUID is left in the plain form it is stored in.
ImportKey CheckedImport(const std::string& file, std::size_t count, StoredEntry& e)
{
    if (count == tbstore::kMostEntries)
        throw CommandFailure{file + ": more than " + std::to_string(tbstore::kMostEntries) +
                             " entries, more than a store file can hold; nothing was imported"};
    const std::string where = file + ": entry " + std::to_string(count + 1) + " (ID " + Quoted(e.id) + "): ";
    if (const auto why = CheckId(e.id))
        throw CommandFailure{where + *why + "; nothing was imported"};
    if (const auto why = CheckDescription(e.description))
        throw CommandFailure{where + *why + "; nothing was imported"};
    const GuidReading reading = ReadGuidText(e.guid);
    if (!reading.accepted)
        throw CommandFailure{where + "the GUID " + Quoted(e.guid) + " is refused: " + reading.why +
                             "; nothing was imported"};
    e.guid = GuidToPlain(reading.digits);
    ImportKey key;
    const std::string id = tbstore::KeyOf(e.id);
    std::memcpy(key.id, id.data(), id.size());
    key.guid = guidchars::OctetsOf(reading.digits);
    return key;
}

bool KeyBefore(const ImportKey& a, const ImportKey& b)
{
    return tbstore::CompareKeys(a.id, b.id) < 0;
}

// The entries' numbers ordered by their IDs as the store file orders its keys
// (letter case ignored, "ae" and "æ" one key), in file order among equal IDs.
std::vector<std::uint32_t> ByKey(const std::vector<ImportKey>& keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::uint32_t a, std::uint32_t b) { return KeyBefore(keys[a], keys[b]); });
    return order;
}

// Refuses the first entry whose ID an earlier entry has (the store file's key
// comparison).
void RefuseIdsTwice(const std::string& file, const std::vector<ImportKey>& keys)
{
    const std::vector<std::uint32_t> order = ByKey(keys);
    std::optional<std::uint32_t> first;
    for (std::size_t i = 1; i < order.size(); ++i)
        if (!KeyBefore(keys[order[i - 1]], keys[order[i]]) && (!first || order[i] < *first))
            first = order[i];
    if (first)
        throw CommandFailure{file + ": entry " + std::to_string(*first + 1) + " (ID " + Quoted(keys[*first].Id()) +
                             "): the ID is in the file twice; nothing was imported"};
}

// Refuses the first entry whose GUID is already stored under another ID, or
// is held by an earlier entry. An entry that --replace replaces does not count.
void RefuseGuidsTwice(const std::string& file, const std::vector<ImportKey>& keys, StoreSession& store, bool replace)
{
    const std::vector<std::uint32_t> byId = ByKey(keys);
    const auto inFile = [&](const std::string& id) {
        ImportKey probe;
        const std::string key = tbstore::KeyOf(id);
        std::memcpy(probe.id, key.data(), key.size());
        return std::binary_search(byId.begin(), byId.end(), std::uint32_t(keys.size()),
                                  [&](std::uint32_t a, std::uint32_t b) {
                                      return KeyBefore(a == keys.size() ? probe : keys[a],
                                                       b == keys.size() ? probe : keys[b]);
                                  });
    };
    std::unordered_map<std::string, std::string> stored; // GUID key: ID
    for (const StoredEntry& e : store.Entries())
        if (!replace || !inFile(e.id))
            stored.try_emplace(tbstore::GuidKey(e.guid), e.id);

    std::vector<std::uint32_t> byGuid(keys.size());
    std::iota(byGuid.begin(), byGuid.end(), 0u);
    std::stable_sort(byGuid.begin(), byGuid.end(),
                     [&keys](std::uint32_t a, std::uint32_t b) { return keys[a].guid < keys[b].guid; });
    // The first entry that meets a GUID held before it, and who holds it.
    std::optional<std::uint32_t> first;
    std::string holder;
    bool holderStored = false;
    for (std::size_t i = 0; i < byGuid.size(); ++i) {
        const std::uint32_t at = byGuid[i];
        if (first && at > *first)
            continue;
        const auto held = stored.find(tbstore::GuidKey(keys[at].Guid()));
        const bool earlier = i > 0 && keys[byGuid[i - 1]].guid == keys[at].guid;
        if (held == stored.end() && !earlier)
            continue;
        first = at;
        holderStored = held != stored.end();
        // The GUID's first entry in the file, unless the store has it.
        std::size_t head = i;
        while (head > 0 && keys[byGuid[head - 1]].guid == keys[at].guid)
            --head;
        holder = holderStored ? held->second : keys[byGuid[head]].Id();
    }
    if (first)
        throw CommandFailure{file + ": the GUID " + keys[*first].Guid() + " of ID " + Quoted(keys[*first].Id()) +
                             " is " + (holderStored ? "already stored" : "in the file too") + " under ID " +
                             Quoted(holder) + " (--allow-duplicate stores it again); nothing was imported"};
}

} // namespace

int CmdList(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("list"));
    NoOperands(parsed);
    const ListStyle style = ListStyleOption(parsed);
    if (style == ListStyle::Json)
        StreamEntriesAsJson(files, StorePath(files, parsed), parsed);
    else
        PrintEntries(ReadEntries(files, StorePath(files, parsed), parsed), style, parsed);
    return kExitOk;
}

int CmdFind(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("find"));
    const std::string wanted = OneOperand(parsed, "a TEXT to find");
    const ListStyle style = ListStyleOption(parsed);
    if (wanted.empty())
        throw UsageError{"the TEXT to find is empty"};
    const std::optional<GuidLayout> from = FromOption(parsed);
    const GuidReading reading = ReadGuidAs(wanted, from);
    if (from && !reading.accepted)
        throw CommandFailure{"the TEXT " + Quoted(wanted) + " is refused: " + reading.why};
    const std::string folded = FoldCase(wanted);
    const StoreLocation location = StorePath(files, parsed);
    StoredEntries found;
    if (StoreThere(files, location)) {
        StoreSession store(files, location, Access::Read, WaitOptions(parsed));
        // The ID straight by its key; descriptions and GUIDs need every entry.
        const bool byId = !CheckId(wanted) && store.Find(wanted).has_value();
        const bool guid = reading.accepted || CouldBeGuid(wanted);
        for (const StoredEntry& e : store.Entries())
            if ((byId && tbstore::SameKey(e.id, wanted)) || FoldCase(e.description).find(folded) != std::string::npos ||
                (guid && GuidMatches(wanted, reading, e.guid)))
                found.push_back(e);
    }
    PrintEntries(found, style, parsed);
    bool named = false;
    if (style == ListStyle::Text)
        if (const GuidReading reading = ReadGuidText(wanted); reading.accepted)
            named = PrintLibraryName(files, reading.digits, parsed.Has("lower"));
    return found.empty() && !named ? kExitFailed : kExitOk;
}

int CmdShow(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("show"));
    const std::string id = OneOperand(parsed, "an ID");
    const OutputForm form = FormOption(parsed);
    const StoreLocation location = StorePath(files, parsed);
    std::optional<StoredEntry> entry;
    if (StoreThere(files, location))
        entry = StoreSession(files, location, Access::Read, WaitOptions(parsed)).Find(id);
    if (!entry)
        throw CommandFailure{"no GUID is stored under ID " + Quoted(id)};
    entry->guid = RenderGuid(form, GuidToPlain(entry->guid), parsed.Has("lower"));
    WriteOut(parsed.Has("json") ? EntryToJson(*entry) : entry->guid + "\n");
    return kExitOk;
}

int CmdAdd(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("add"));
    StoredEntry entry;
    entry.guid = GuidForAdd(parsed);
    entry.description = parsed.Value("description").value_or("");
    if (const auto why = CheckDescription(entry.description))
        throw CommandFailure{*why + "; nothing was stored"};
    const auto id = parsed.Value("id");
    if (id) {
        if (const auto why = CheckId(*id))
            throw CommandFailure{*why + "; nothing was stored"};
    }
    StoreSession store(files, StorePath(files, parsed), Access::Write, WaitOptions(parsed));
    if (id) {
        if (store.Find(*id))
            throw CommandFailure{"an entry with ID " + Quoted(*id) + " is already stored; nothing was stored"};
        entry.id = *id;
    } else {
        entry.id = tbstore::NextFreeId(store.Ids());
    }
    if (!parsed.Has("allow-duplicate"))
        if (const auto held = tbstore::EntryHoldingGuid(store.Entries(), entry.guid))
            throw CommandFailure{"the GUID " + entry.guid + " is already stored under ID " + Quoted(held->id) +
                                 " (--allow-duplicate stores it again); nothing was stored"};
    store.Put(entry);
    store.Close();
    WriteOut(entry.id + "\n");
    return kExitOk;
}

int CmdDelete(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("delete"));
    const std::string id = OneOperand(parsed, "an ID");
    const StoreLocation location = StorePath(files, parsed);
    if (!tbstore::StoreSession::Exists(files, location.path))
        throw CommandFailure{location.isDefault ? "no GUID is stored under ID " + Quoted(id)
                                                : "there is no store file " + location.path};
    StoreSession store(files, location, Access::Write, WaitOptions(parsed));
    if (!store.Remove(id))
        throw CommandFailure{"no GUID is stored under ID " + Quoted(id)};
    store.Close();
    return kExitOk;
}

int CmdExport(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("export"));
    NoOperands(parsed);
    const int chosen = int(parsed.Has("json")) + int(parsed.Has("csv")) + int(parsed.Has("header"));
    if (chosen != 1)
        throw UsageError{"choose exactly one of --json, --csv and --header"};
    const auto output = parsed.Value("output");
    if (parsed.Has("json") && (!output || *output == "-")) {
        StreamEntriesAsJson(files, StorePath(files, parsed), parsed);
        return kExitOk;
    }
    // A file is replaced whole, from the whole text.
    StoredEntries entries = ReadEntries(files, StorePath(files, parsed), parsed);
    if (parsed.Has("lower"))
        LowerGuids(entries);
    const std::string text = parsed.Has("json")  ? EntriesToJson(entries)
                             : parsed.Has("csv") ? EntriesToCsv(entries)
                                                 : EntriesToHeader(entries);
    if (!output || *output == "-") {
        WriteOut(text);
        return kExitOk;
    }
    // Replaced whole: a full disk leaves the old file as it was.
    if (const auto why = tbfile::WriteFileWhole(files, *output, text))
        throw CommandFailure{"cannot write " + *output + ": " + *why + "; nothing was written"};
    return kExitOk;
}

int CmdImport(tbfile::FileLayer& files, const Args& args)
{
    const auto parsed = ParsedArgs::Parse(args, OptionsOf("import"));
    const std::string file = OneOperand(parsed, "a FILE to import (or - for standard input)");
    if (parsed.Has("json") && parsed.Has("csv"))
        throw UsageError{"--json and --csv exclude each other"};
    const StoreLocation location = StorePath(files, parsed);
    // Read twice: checked whole first, stored after. Only what the checks
    // need is kept meanwhile, so a large file costs little memory.
    ImportInput input(files, file);
    std::optional<bool> json;
    const auto read = [&](const std::function<void(StoredEntry&&)>& visit) {
        input.Read([&](EntrySource& in) {
            try {
                if (!json)
                    json = ImportsJson(parsed, file, in);
                *json ? ReadJsonEntries(in, visit) : ReadCsvEntries(in, visit);
            } catch (const EntryFormatError& e) {
                throw CommandFailure{file + ": " + e.what + "; nothing was imported"};
            }
        });
    };

    // Every entry is checked before the store is touched, each as soon as it
    // is read: a bad file is refused at its first bad entry.
    std::vector<ImportKey> keys;
    keys.reserve(std::min(input.EntryBound(), tbstore::kMostEntries));
    read([&](StoredEntry&& e) { keys.push_back(CheckedImport(file, keys.size(), e)); });
    RefuseIdsTwice(file, keys);

    StoreSession store(files, location, Access::Write, WaitOptions(parsed));
    if (!parsed.Has("replace"))
        for (const ImportKey& k : keys)
            if (store.Find(k.Id()))
                throw CommandFailure{file + ": an entry with ID " + Quoted(k.Id()) +
                                     " is already stored (--replace replaces it); nothing was imported"};
    if (!parsed.Has("allow-duplicate"))
        RefuseGuidsTwice(file, keys, store, parsed.Has("replace"));

    // The file read again, entry by entry into the store. A file that changed
    // meanwhile is refused, and the store keeps the state of its last close.
    std::size_t stored = 0;
    read([&](StoredEntry&& e) {
        if (stored == keys.size() || !(CheckedImport(file, stored, e) == keys[stored]))
            throw CommandFailure{file + " changed while it was imported; nothing was imported"};
        store.Put(e);
        ++stored;
    });
    if (stored != keys.size())
        throw CommandFailure{file + " changed while it was imported; nothing was imported"};
    store.Close();
    Status(std::to_string(stored) + (stored == 1 ? " entry" : " entries") + " imported");
    return kExitOk;
}

} // namespace tbcli
