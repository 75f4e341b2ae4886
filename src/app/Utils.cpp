#include "app/Utils.h"

#include "platform/file/WholeFile.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <stdexcept>

namespace {
const char* const Organisation = "Brindlecot";
const char* const Application = "Tallybox";
const char* const HandleValue = "InstanceHandle";
} // namespace

void WriteInstanceHandle(int handle)
{
    // The settings file holds this one value. It is written whole into a new
    // file beside it, which then takes its name: the file QSettings reads, made
    // without QSettings' lock file. Nothing is flushed to the disk: the handle
    // names a window of this run only, so a crash that loses it loses nothing,
    // and a flush waits on the disk in the middle of every start.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QLatin1Char('/') + QLatin1String(Organisation);
    const QString fileName = folder + QLatin1Char('/') + QLatin1String(Application) + QLatin1String(".conf");
    const QByteArray text = QByteArray("[General]\n") + HandleValue + '=' + QByteArray::number(handle) + '\n';
    const bool written = QDir().mkpath(folder) &&
                         !tbfile::WriteFileWholeUnflushed(fileName.toStdString(),
                                                          std::string_view(text.constData(), text.size()),
                                                          0600); // the user's own
    if (!written)
        throw std::runtime_error("The settings file " + fileName.toStdString() + " could not be written.");
}

int ReadInstanceHandle()
{
    QSettings settings(Organisation, Application);
    if (settings.status() != QSettings::NoError)
        return 0;
    bool ok = false;
    const int handle = settings.value(HandleValue).toString().trimmed().toInt(&ok);
    return ok ? handle : 0;
}
