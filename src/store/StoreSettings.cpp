#include "store/StoreSettings.h"

#include "datafile/Cp1252.h"
#include "datafile/Guiddatafile.h"

namespace tbstore {

const char* const kMainWindowBoundsKey = "~WP_MW_";
const char* const kStoreDialogBoundsKey = "~WP_DS_";
const char* const kReportDialogBoundsKey = "~WP_DRF";
const char* const kFormatIndexKey = "~cbxndx";
const char* const kReportFileNameKey = "~WP_RFN";

namespace {

// The name is read back into a buffer of this size, its terminating zero included.
constexpr int32_t kNameBuffer = 512;

} // namespace

bool IsSettingKey(const char* key)
{
    return key[0] == '~';
}

bool ReadWindowBounds(TGuidDataFile& file, const char* key, TWinPos& bounds)
{
    return file.ReadWinPos(key, bounds) == TWinPos::kSize;
}

void WriteWindowBounds(TGuidDataFile& file, const char* key, const TWinPos& bounds)
{
    file.WriteWinPos(key, bounds);
}

int32_t ReadFormatIndex(TGuidDataFile& file, int32_t absent)
{
    return file.ReadInt(kFormatIndexKey, absent);
}

void WriteFormatIndex(TGuidDataFile& file, int32_t index)
{
    file.WriteInt(kFormatIndexKey, index);
}

std::string ReadReportFileName(TGuidDataFile& file)
{
    char name[kNameBuffer];
    file.ReadString(kReportFileNameKey, name, int32_t(sizeof name));
    return Cp1252ToUtf8(name);
}

bool WriteReportFileName(TGuidDataFile& file, const std::string& name)
{
    std::string bytes;
    if (name.empty() || !Utf8ToCp1252(name, bytes) || bytes.size() >= std::size_t(kNameBuffer))
        return false;
    file.WriteString(kReportFileNameKey, bytes.c_str());
    return true;
}

} // namespace tbstore
