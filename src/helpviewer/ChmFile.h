#pragma once
// Read-only access to a compiled help file (.chm) through chmlib: its pages,
// pictures and style sheets, its title, its default topic and its context map.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct chmFile;

class ChmFile {
public:
    ChmFile() = default;
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // Opens the file; false when it is missing, unreadable or not a compiled help file.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    const QString& path() const { return m_path; }

    // The contents of the object at an archive path such as "/main.htm";
    // nothing when there is no such object or it cannot be read whole.
    std::optional<QByteArray> read(const QString& objectPath) const;
    bool contains(const QString& objectPath) const;

    QString title() const;        // the title compiled into the file, may be empty
    QString defaultTopic() const; // archive path of the default topic, may be empty
    // Archive path (with any "#anchor") of the topic mapped to contextId, or empty.
    QString topicForContext(std::uint32_t contextId) const;
    // Archive paths of every file object, such as "/main.htm", in archive order.
    QStringList objectPaths() const;
    // Archive path of the keyword index (the compiled project's .hhk), or empty.
    QString indexFile() const;

    // Objects larger than this are treated as unreadable.
    static constexpr std::int64_t kMaxObjectSize = 64 * 1024 * 1024;

private:
    bool isWhole() const;
    QString systemString(std::uint16_t code) const;
    QString resolveCompiledPath(const QString& compiledPath) const;

    chmFile* m_file = nullptr;
    QString m_path;
};
