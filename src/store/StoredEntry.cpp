/*
 * Converts stored GUID records between the store file's zero-terminated Windows-1252 fields and
 * UTF-8 entries. Reading maps every byte to a character; writing turns each character the code
 * page cannot hold into '?'.
 */
#include "store/StoredEntry.h"

#include "text/Cp1252.h"
#include "datafile/Guiddatafile.h"

#include <algorithm>
#include <cstring>

namespace tbstore {

std::string FromStoreText(const char* bytes, std::size_t size)
{
    // strnlen stops at the first zero or at size, so a field that fills its whole array without a
    // terminator is still read within bounds.
    return Cp1252ToUtf8(std::string_view(bytes, strnlen(bytes, size)));
}

std::string ToStoreText(std::string_view utf8)
{
    std::string bytes;
    if (Utf8ToCp1252(utf8, bytes))
        return bytes;
    // Character by character, so that only what cannot be held is replaced.
    bytes.clear();
    // The length of each sequence is taken from its lead byte alone and cut at the end of the
    // text, so a sequence of n bytes that cannot be converted becomes a single '?'.
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 1;
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        n = std::min(n, utf8.size() - i);
        std::string one;
        bytes += Utf8ToCp1252(utf8.substr(i, n), one) ? one : std::string("?");
        i += n;
    }
    return bytes;
}

StoredEntry EntryOfRecord(const std::string& key, const TStoredGuid& record)
{
    return {FromStoreText(key.data(), key.size()), FromStoreText(record.guid, sizeof record.guid),
            FromStoreText(record.description, sizeof record.description)};
}

void FillRecord(const StoredEntry& entry, TStoredGuid& record)
{
    record.SetGuid(ToStoreText(entry.guid).c_str());
    record.SetDescription(ToStoreText(entry.description).c_str());
}

} // namespace tbstore
