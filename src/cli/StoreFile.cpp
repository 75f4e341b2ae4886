/*
 * Adapts the store core's session and the keyed data file for the command-line tool, turning their
 * exceptions into StoreError messages that name the path and, for writes, say that nothing was
 * changed. A StoreFile opens its session in the constructor, reads or writes through it, and
 * commits with Close; the destructor then abandons the session. LockWaitMs turns --wait into the
 * milliseconds passed when opening. CheckKeyedFile and CompactKeyedFile open a keyed data file
 * directly, the first read-only to report its sizes and counts, the second for exclusive writing
 * after the file and its folder pass checks.
 */
#include "cli/StoreFile.h"

#include "cli/Diagnostics.h"

#include "datafile/Guiddatafile.h"
#include "datafile/YdfFormat.h"
#include "platform/file/PrivateFolder.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tbcli {

namespace {

// The exception's text with its numeric code in parentheses, the tail of most failure messages
// here.
std::string Describe(const CYdfException& e)
{
    return std::string(e.Text()) + " (error " + std::to_string(e.Code()) + ")";
}

// What the data file says about who holds it ("It is held by X (process N)."),
// with a space before it; empty when it does not say.
std::string HolderOf(const CYdfException& e)
{
    const std::string text = e.Text();
    // The holder sentence is found by its fixed wording, and everything from there to the end of
    // the text is kept.
    const std::size_t at = text.find("It is held by ");
    return at == std::string::npos ? std::string() : " " + text.substr(at);
}

[[noreturn]] void ThrowOpenFailure(const std::string& path, const CYdfException& e, bool writing)
{
    // A writer hitting a sharing violation meets another writer; " Nothing was changed" is
    // capitalised because it follows the holder sentence or the preceding full stop.
    if (writing && e.Code() == tbfile::kErrSharingViolation)
        throw StoreError{"the store file " + path +
                         " is open for writing in another program (Tallybox keeps its store file open while its "
                         "window is open); close it and try again." + HolderOf(e) + " Nothing was changed"};
    // A reader hitting a sharing violation is told of compaction or writing and pointed to --wait,
    // with no "nothing was changed" since it changes nothing.
    if (e.Code() == tbfile::kErrSharingViolation)
        throw StoreError{"the store file " + path +
                         " is being compacted or written by another program; try again, or wait longer with "
                         "--wait." + HolderOf(e)};
    // The file opened but its key type differs from the store's, so it is reported as a different
    // kind of file.
    if (e.Code() == kYdfKeyTypeMismatch)
        throw StoreError{path + " is not a store file: its keys are not of the store file's kind (key type " +
                         std::to_string(TGuidDataFile::kKeyType) + ")"};
    // Any other code: the wording and the "nothing was changed" suffix depend on whether the file
    // was being opened for writing.
    throw StoreError{(writing ? "cannot open the store file " : "cannot read the store file ") + path + ": " +
                     Describe(e) + (writing ? "; nothing was changed" : "")};
}

std::vector<std::string> Keys(CYdf& file)
{
    std::vector<std::string> keys;
    char key[512] = {};
    // The cursor is reset first so the walk starts at the first key, whatever earlier calls left
    // it at.
    file.KeyCursor = 0;
    while (file.GetNextKey(key, sizeof key))
        keys.emplace_back(key);
    return keys;
}

} // namespace

const OptionSpec kWaitOption{"wait", true};

int LockWaitMs(const ParsedArgs& parsed)
{
    const auto value = parsed.Value("wait");
    // Without --wait the default of 2000 ms applies.
    if (!value)
        return kDefaultLockWaitMs;
    char* end = nullptr;
    const double seconds = std::strtod(value->c_str(), &end);
    // At most an hour: a longer wait is a mistake, not a plan.
    if (value->empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 3600 ||
        !std::isdigit(static_cast<unsigned char>((*value)[0])))
        throw UsageError{"--wait takes a number of seconds from 0 to 3600, not " + Quoted(*value)};
    // Rounded to whole milliseconds: "1.5" gives 1500, "0.0004" gives 0.
    return int(std::lround(seconds * 1000));
}

StoreFile::StoreFile(const tbstore::StoreLocation& location, Access access, int lockWaitMs) : FPath(location.path)
{
    const bool writing = access == Access::Write;
    try {
        ydf::OpenOptions options;
        options.lockWaitMs = lockWaitMs;
        FSession = std::make_unique<tbstore::StoreSession>(location, access, options);
    } catch (const tbstore::StoreRefused& e) {
        // A refusal by the store core keeps its own message; only a write adds that nothing was
        // changed.
        throw StoreError{std::string(e.what()) + (writing ? "; nothing was changed" : "")};
    } catch (const CYdfException& e) {
        ThrowOpenFailure(FPath, e, writing);
    }
}

StoreFile::~StoreFile()
{
    // Abandoning drops any work not committed by Close; it also runs after a successful Close.
    if (FSession)
        FSession->Abandon();
}

StoredEntries StoreFile::Entries()
{
    try {
        // A StoreReadFailure already names the record, so its message passes through unchanged;
        // other data-file errors get the path added.
        return FSession->Entries();
    } catch (const tbstore::StoreReadFailure& e) {
        throw StoreError{e.what()};
    } catch (const CYdfException& e) {
        throw StoreError{"reading the store file " + FPath + " failed: " + Describe(e)};
    }
}

std::vector<std::string> StoreFile::Ids()
{
    std::vector<std::string> ids;
    // Each raw key is converted from the store's text encoding to the ID the tool shows.
    for (const std::string& key : FSession->Keys())
        ids.push_back(tbstore::FromStoreText(key.data(), key.size()));
    return ids;
}

std::optional<StoredEntry> StoreFile::Find(const std::string& id)
{
    try {
        return FSession->Find(id);
    } catch (const tbstore::StoreReadFailure& e) {
        throw StoreError{e.what()};
    } catch (const CYdfException& e) {
        throw StoreError{"reading the store file " + FPath + " failed: " + Describe(e)};
    }
}

void StoreFile::Put(const StoredEntry& entry)
{
    try {
        FSession->Put(entry);
    } catch (const CYdfException& e) {
        // Write failures say nothing was changed; whether that holds rests on the session, not on
        // this wrapper.
        throw StoreError{"writing the store file " + FPath + " failed: " + Describe(e) + "; nothing was changed"};
    }
}

bool StoreFile::Remove(const std::string& id)
{
    try {
        return FSession->Remove(id);
    } catch (const CYdfException& e) {
        throw StoreError{"writing the store file " + FPath + " failed: " + Describe(e) + "; nothing was changed"};
    }
}

void StoreFile::Close()
{
    try {
        FSession->Close();
    } catch (const CYdfException& e) {
        // The data file's message says which state the file keeps.
        throw StoreError{"closing the store file " + FPath + " failed: " + Describe(e)};
    }
}

KeyedFileFacts CheckKeyedFile(const std::string& path)
{
    try {
        // Opened read-only and sharing reads and writes, so the file can be checked while another
        // program holds it.
        CYdf file(path.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | FILE_SHARE_READ | FILE_SHARE_WRITE));
        KeyedFileFacts facts;
        facts.keyType = file.KeyType();
        facts.entryCount = file.EntryCount();
        facts.capacity = file.Capacity();
        facts.fileSize = file.FileSize();
        facts.liveBytes = file.LiveBytes();
        // Dead bytes are what is left after the header, the index (capacity slots of the key
        // type's entry size) and the live records: a 10,000-byte file whose header and index take
        // 4,000 and whose records hold 5,500 has 500 dead.
        facts.deadBytes = facts.fileSize - ydf::kHeaderSize - facts.capacity * CYdf::EntrySize(file.KeyType()) -
                          facts.liveBytes;
        // A negative remainder means the records claim more space than the file has, which can
        // only happen when they overlap.
        if (facts.deadBytes < 0 || file.RecordsOverlap())
            throw StoreError{path + " is not a sound keyed data file: two of its records overlap"};
        // Settings are counted only for key types other than 1, as text keys starting with '~'.
        if (facts.keyType != 1)
            for (const std::string& key : Keys(file))
                facts.settingCount += !key.empty() && key[0] == '~';
        return facts;
    } catch (const CYdfException& e) {
        throw StoreError{path + " is not a sound keyed data file: " + Describe(e)};
    }
}

std::int64_t CompactKeyedFile(const std::string& path, int lockWaitMs)
{
    if (const auto problem = tbfile::PrivateFolderProblem(tbstore::NamedStoreLocation(path).folder))
        throw StoreError{"cannot compact " + path + ": its folder is not safe: " + *problem + "; nothing was changed"};
    std::string target;
    try {
        // The checked target, not the given path, is the file that gets opened.
        target = tbstore::CheckedStoreFile(tbfile::RealFiles(), path);
    } catch (const tbstore::StoreRefused& e) {
        throw StoreError{"cannot compact " + path + ": " + e.what() + "; nothing was changed"};
    }
    try {
        // Nobody else may read or write while the records move.
        ydf::OpenOptions options;
        options.lockWaitMs = lockWaitMs;
        CYdf file(target.c_str(), 0, OPEN_EXISTING, int32_t(GENERIC_READ | GENERIC_WRITE), options);
        const std::int64_t before = file.FileSize();
        file.Compact();
        file.Close();
        // Bytes saved are measured on disk after Close, so any shrinking done by closing is
        // counted.
        return before - tbfile::RealFiles().Inspect(target).size;
    } catch (const CYdfException& e) {
        // Here a sharing violation means any other holder, reader or writer, since compaction
        // needs the file alone.
        if (e.Code() == tbfile::kErrSharingViolation)
            throw StoreError{path + " is open in another program (Tallybox keeps its store file open while its "
                             "window is open); close it and try again." + HolderOf(e) + " Nothing was changed"};
        throw StoreError{"cannot compact " + path + ": " + Describe(e) + "; nothing was changed"};
    }
}

} // namespace tbcli
