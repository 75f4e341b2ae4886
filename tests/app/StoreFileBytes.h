#pragma once
// Store files laid out as the Windows program writes them (see
// support/StoreFileBytes.h), as Qt byte arrays; and files read and written whole.
#include "support/StoreFileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// A GUID the window tests store.
inline constexpr const char* GuidA = "6B29FC40-CA47-1067-B31D-00DD010662DA";

inline QByteArray ToQBytes(const storefile::Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

inline void PutLe32(QByteArray& b, int at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint32_t(v) >> (8 * i));
}

inline QByteArray WinPosRecord(int32_t tag, int32_t l, int32_t t, int32_t w, int32_t h)
{
    return ToQBytes(storefile::WinPosRecord(tag, l, t, w, h));
}

// guid and description are Windows-1252 bytes.
inline QByteArray StoredGuidRecord(const char* guid, const char* description)
{
    return ToQBytes(storefile::StoredGuidRecord(guid, description));
}

// records: key and bytes, keys in Windows order.
inline QByteArray StoreFileBytes(const std::vector<std::pair<std::string, QByteArray>>& records)
{
    std::vector<storefile::Record> converted;
    for (const auto& [key, bytes] : records)
        converted.push_back({key, storefile::Bytes(bytes.begin(), bytes.end())});
    return ToQBytes(storefile::StoreFileBytes(converted));
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
