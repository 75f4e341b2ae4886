#pragma once
// Store files built byte by byte, laid out as the Windows program writes them:
// a 356-byte header, an index of 1024 16-byte entries in Windows key order
// ("~" keys first), then the records, each after some dead space.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

inline void PutLe32(QByteArray& b, int at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(uint32_t(v) >> (8 * i));
}

inline QByteArray WinPosRecord(int32_t tag, int32_t l, int32_t t, int32_t w, int32_t h)
{
    QByteArray b(36, '\0');
    PutLe32(b, 0, tag);
    PutLe32(b, 4, l);
    PutLe32(b, 8, t);
    PutLe32(b, 12, w);
    PutLe32(b, 16, h);
    return b;
}

// guid and description are Windows-1252 bytes.
inline QByteArray StoredGuidRecord(const char* guid, const char* description)
{
    QByteArray b(348, char(0xCD)); // reserved bytes as their writer left them
    PutLe32(b, 0, 0x0049F2A0);     // tag: the writer's object pointer
    std::memset(b.data() + 4, 0, 88);
    std::memcpy(b.data() + 4, guid, std::strlen(guid));
    std::memcpy(b.data() + 44, description, std::strlen(description));
    return b;
}

// records: key and bytes, keys in Windows order.
inline QByteArray StoreFileBytes(const std::vector<std::pair<std::string, QByteArray>>& records)
{
    QByteArray file(356 + 1024 * 16, '\0');
    PutLe32(file, 0, 0x0040A1B0);
    std::memcpy(file.data() + 4, "Brindlecot Software Data File", 29);
    std::memcpy(file.data() + 44, "YDF_FILE 2.0", 12);
    file[76] = 3;
    file[80] = 16;
    PutLe32(file, 84, 1024);
    PutLe32(file, 88, int32_t(records.size()));
    PutLe32(file, 92, 400);
    PutLe32(file, 96, 1);
    for (int i = 100; i < 356; ++i)
        file[i] = char(i);
    for (size_t r = 0; r < records.size(); ++r) {
        file.append(QByteArray(13, char(0xEE)));
        const int at = 356 + int(r) * 16;
        std::memcpy(file.data() + at, records[r].first.data(), records[r].first.size());
        PutLe32(file, at + 8, int32_t(file.size()));
        PutLe32(file, at + 12, int32_t(records[r].second.size()));
        file.append(records[r].second);
    }
    return file;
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
