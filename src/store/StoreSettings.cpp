/*
 * Reads and writes the window's settings in the store file under fixed keys, through the data file
 * the session holds. Each call runs inside Settled, which turns the data file's CYdfException into
 * the store's error for that path and kind of work, so callers only ever catch StoreError. The
 * report file name is converted between UTF-8 and the file's Windows-1252 bytes, and it is checked
 * before writing so that what is stored reads back as the same name.
 */
#include "store/StoreSettings.h"

#include "datafile/Guiddatafile.h"
#include "store/DataFileError.h"
#include "store/StoreError.h"
#include "store/StoreSession.h"
#include "text/Cp1252.h"

namespace tbstore {

const char* const kMainWindowBoundsKey = "~WP_MW_";
const char* const kStoreDialogBoundsKey = "~WP_DS_";
const char* const kReportDialogBoundsKey = "~WP_DRF";
const char* const kFormatIndexKey = "~cbxndx";
const char* const kReportFileNameKey = "~WP_RFN";

namespace {

// The name is read back into a buffer of this size, its terminating zero included.
constexpr int32_t kNameBuffer = 512;

// What a step on the store file's settings gives; the data file's failure
// becomes the store's, said of that work.
template <typename Step>
auto Settled(StoreSession& store, StoreWork work, const Step& step)
{
    // Returns whatever the step returns, void included, so one wrapper serves both reads and
    // writes.
    try {
        return step();
    } catch (const CYdfException& e) {
        throw StoreErrorOf(e, store.Path(), work);
    }
}

} // namespace

bool ReadWindowBounds(StoreSession& store, const char* key, WindowBounds& bounds)
{
    return Settled(store, StoreWork::Reading, [&] {
        TWinPos pos(bounds.left, bounds.top, bounds.width, bounds.height);
        // A read shorter than TWinPos::kSize still copies its values back, but only a full record
        // counts as found.
        const bool whole = store.File().ReadWinPos(key, pos) == TWinPos::kSize;
        bounds = {pos.left, pos.top, pos.width, pos.height};
        return whole;
    });
}

void WriteWindowBounds(StoreSession& store, const char* key, const WindowBounds& bounds)
{
    Settled(store, StoreWork::Writing, [&] {
        store.File().WriteWinPos(key, TWinPos(bounds.left, bounds.top, bounds.width, bounds.height));
    });
}

int32_t ReadFormatIndex(StoreSession& store, int32_t absent)
{
    return Settled(store, StoreWork::Reading, [&] { return store.File().ReadInt(kFormatIndexKey, absent); });
}

void WriteFormatIndex(StoreSession& store, int32_t index)
{
    Settled(store, StoreWork::Writing, [&] { store.File().WriteInt(kFormatIndexKey, index); });
}

std::string ReadReportFileName(StoreSession& store)
{
    return Settled(store, StoreWork::Reading, [&] {
        char name[kNameBuffer];
        store.File().ReadString(kReportFileNameKey, name, int32_t(sizeof name));
        return Cp1252ToUtf8(name);
    });
}

bool WriteReportFileName(StoreSession& store, const std::string& name)
{
    std::string bytes;
    // A name of 512 bytes or more would be cut when read back into the 512-byte buffer with its
    // zero, so it is refused here and nothing is written.
    if (name.empty() || !Utf8ToCp1252(name, bytes) || bytes.size() >= std::size_t(kNameBuffer))
        return false;
    Settled(store, StoreWork::Writing, [&] { store.File().WriteString(kReportFileNameKey, bytes.c_str()); });
    return true;
}

} // namespace tbstore
