#include "helpviewer/ChmFile.h"

#include <QFile>
#include <chm_lib.h>
#include <cstring>

namespace {

std::uint32_t ReadLe32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadLe16(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return std::uint16_t(p[0] | p[1] << 8);
}

// Text up to the first zero byte (or the end), from the help file's 8-bit code page.
QString ZeroTerminated(const QByteArray& data, qsizetype at, qsizetype limit)
{
    if (at < 0 || at >= data.size())
        return {};
    const qsizetype end = qMin(data.size(), at + limit);
    qsizetype stop = at;
    while (stop < end && data[stop] != '\0')
        ++stop;
    return QString::fromLatin1(data.constData() + at, stop - at);
}

QString ArchivePath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path;
}

} // namespace

ChmFile::~ChmFile()
{
    close();
}

bool ChmFile::open(const QString& path)
{
    close();
    m_file = chm_open(QFile::encodeName(path).constData());
    if (m_file && !isWhole()) {
        chm_close(m_file);
        m_file = nullptr;
    }
    if (m_file)
        m_path = path;
    return m_file != nullptr;
}

// chmlib decompresses pages from the compressed stream without noticing when
// the stream runs past the end of a file that was cut short, so a file is only
// taken when the last byte of that stream can be read from disk.
bool ChmFile::isWhole() const
{
    chmUnitInfo content{};
    if (chm_resolve_object(m_file, "::DataSpace/Storage/MSCompressed/Content", &content) !=
        CHM_RESOLVE_SUCCESS)
        return true; // nothing compressed to check
    if (content.length == 0)
        return true;
    unsigned char last = 0;
    return chm_retrieve_object(m_file, &content, &last, LONGUINT64(content.length - 1), 1) == 1;
}

void ChmFile::close()
{
    if (m_file)
        chm_close(m_file);
    m_file = nullptr;
    m_path.clear();
}

std::optional<QByteArray> ChmFile::read(const QString& objectPath) const
{
    if (!m_file)
        return std::nullopt;
    const QByteArray name = ArchivePath(objectPath).toUtf8();
    if (name.size() > CHM_MAX_PATHLEN)
        return std::nullopt;
    chmUnitInfo unit{};
    if (chm_resolve_object(m_file, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (unit.length > std::uint64_t(kMaxObjectSize))
        return std::nullopt;
    QByteArray data(qsizetype(unit.length), Qt::Uninitialized);
    if (unit.length == 0)
        return data;
    const LONGINT64 got = chm_retrieve_object(
        m_file, &unit, reinterpret_cast<unsigned char*>(data.data()), 0, LONGINT64(unit.length));
    if (got != LONGINT64(unit.length))
        return std::nullopt;
    return data;
}

bool ChmFile::contains(const QString& objectPath) const
{
    if (!m_file)
        return false;
    const QByteArray name = ArchivePath(objectPath).toUtf8();
    if (name.size() > CHM_MAX_PATHLEN)
        return false;
    chmUnitInfo unit{};
    return chm_resolve_object(m_file, name.constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

// #SYSTEM: a version word, then entries of (code, length, data).
QString ChmFile::systemString(std::uint16_t code) const
{
    const auto system = read(QStringLiteral("/#SYSTEM"));
    if (!system)
        return {};
    qsizetype at = 4;
    while (at + 4 <= system->size()) {
        const std::uint16_t entryCode = ReadLe16(*system, at);
        const std::uint16_t length = ReadLe16(*system, at + 2);
        at += 4;
        if (at + length > system->size())
            break;
        if (entryCode == code)
            return ZeroTerminated(*system, at, length);
        at += length;
    }
    return {};
}

QString ChmFile::title() const
{
    return systemString(3);
}

QString ChmFile::defaultTopic() const
{
    const QString topic = systemString(2);
    if (!topic.isEmpty()) {
        const QString resolved = resolveCompiledPath(topic);
        if (!resolved.isEmpty())
            return resolved;
    }
    for (const char* fallback : {"/index.htm", "/index.html", "/default.htm", "/default.html"}) {
        if (contains(QLatin1String(fallback)))
            return QLatin1String(fallback);
    }
    return {};
}

// #IVB: the byte length of the table, then pairs of (context id, offset of the
// topic's name in #STRINGS). The name is the topic's path as the compiler saw
// it, often an absolute path of the machine the file was built on, so it is
// matched against the archive by ever shorter '/'-suffixes.
QString ChmFile::topicForContext(std::uint32_t contextId) const
{
    const auto ivb = read(QStringLiteral("/#IVB"));
    const auto strings = read(QStringLiteral("/#STRINGS"));
    if (!ivb || !strings || ivb->size() < 4)
        return {};
    const qsizetype tableEnd = qMin<qsizetype>(ivb->size(), 4 + qsizetype(ReadLe32(*ivb, 0)));
    for (qsizetype at = 4; at + 8 <= tableEnd; at += 8) {
        if (ReadLe32(*ivb, at) != contextId)
            continue;
        const QString compiled = ZeroTerminated(*strings, qsizetype(ReadLe32(*ivb, at + 4)),
                                                CHM_MAX_PATHLEN);
        const QString resolved = resolveCompiledPath(compiled);
        if (!resolved.isEmpty())
            return resolved;
    }
    return {};
}

QStringList ChmFile::objectPaths() const
{
    QStringList paths;
    if (!m_file)
        return paths;
    const auto collect = [](chmFile*, chmUnitInfo* unit, void* context) -> int {
        static_cast<QStringList*>(context)->append(QString::fromUtf8(unit->path));
        return CHM_ENUMERATOR_CONTINUE;
    };
    chm_enumerate(m_file, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &paths);
    return paths;
}

// #SYSTEM code 1 names the index file; a file compiled without it may still
// carry one under its own name.
QString ChmFile::indexFile() const
{
    const QString named = systemString(1);
    if (!named.isEmpty() && contains(named))
        return ArchivePath(named);
    for (const QString& path : objectPaths()) {
        if (path.endsWith(QLatin1String(".hhk"), Qt::CaseInsensitive))
            return path;
    }
    return {};
}

QString ChmFile::resolveCompiledPath(const QString& compiledPath) const
{
    QString path = compiledPath;
    QString anchor;
    if (const qsizetype hash = path.indexOf(QLatin1Char('#')); hash > 0) {
        anchor = path.mid(hash);
        path.truncate(hash);
    }
    if (path.isEmpty())
        return {};
    path = ArchivePath(path);
    for (qsizetype slash = 0; slash >= 0; slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString candidate = path.mid(slash);
        if (candidate.size() > 1 && contains(candidate))
            return candidate + anchor;
    }
    return {};
}
