#include "app/CheckedPrintFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/file/WholeFile.h"

namespace {

// A PDF that was written to its end closes with its end-of-file marker.
bool IsCompletePdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.right(32).trimmed().endsWith("%%EOF");
}

// Writes `bytes` to `path`: replaced whole through the file layer (a
// temporary file, a flush, a rename) when it is a file or nothing; straight
// to it when the target is a device such as /dev/full or a pipe, with every
// write checked.
bool WriteWhole(tbfile::FileLayer& files, const QString& path, const QByteArray& bytes, QString& failure)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isSymLink()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            failure = file.errorString();
            return false;
        }
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        if (!written)
            failure = file.errorString();
        file.close();
        return written;
    }
    if (const auto why = tbfile::WriteFileWhole(files, QFile::encodeName(path).toStdString(),
                                                std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        failure = QString::fromLocal8Bit(why->c_str());
        return false;
    }
    return true;
}

} // namespace

bool PrintThroughCheckedFile(tbfile::FileLayer& files, QPrinter& printer, const std::function<bool(QPrinter*)>& print, QString& failure)
{
    const QString chosen = printer.outputFileName();
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        failure = QStringLiteral("No temporary file could be made: %1").arg(scratch.errorString());
        return false;
    }
    const QString temporary = scratch.filePath(QStringLiteral("report.pdf"));
    printer.setOutputFileName(temporary);
    const bool printed = print(&printer);
    printer.setOutputFileName(chosen);

    QFile written(temporary);
    QByteArray bytes;
    if (written.open(QIODevice::ReadOnly))
        bytes = written.readAll();
    if (!printed || !IsCompletePdf(bytes)) {
        failure = QStringLiteral("The document could not be made in full.");
        return false;
    }
    return WriteWhole(files, chosen, bytes, failure);
}
