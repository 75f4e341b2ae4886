#include "app/CheckedPrintFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A PDF that was written to its end closes with its end-of-file marker.
bool IsCompletePdf(const QByteArray& bytes)
{
    return bytes.startsWith("%PDF-") && bytes.right(32).trimmed().endsWith("%%EOF");
}

// Writes `bytes` to `path`: through a temporary file that replaces the target
// only when everything reached the disk; straight to it when the target is not
// a regular file (a device such as /dev/full, a pipe), with every write checked.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString& failure)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            failure = file.errorString();
            return false;
        }
        // The report gets the permissions a new file of the user's gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.handle(), 0666 & ~mask);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
        if (!written)
            failure = file.errorString();
        file.close();
        return written;
    }
    // A temporary file beside the target, every write and the sync checked,
    // then renamed over it: the target is whole or untouched.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!file.open()) {
        failure = file.errorString();
        return false;
    }
    // The report gets the permissions a new file of the user's gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(file.handle(), 0666 & ~mask);
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        failure = file.error() != QFileDevice::NoError ? file.errorString() : QString::fromLocal8Bit(std::strerror(errno));
        return false; // the temporary file goes with `file`
    }
    file.close();
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

} // namespace

bool PrintThroughCheckedFile(QPrinter& printer, const std::function<bool(QPrinter*)>& print, QString& failure)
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
    return WriteWhole(chosen, bytes, failure);
}
