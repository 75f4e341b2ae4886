#include "app/Utils.h"

#include <QFile>
#include <QSettings>
#include <stdexcept>

namespace {
const char* const Organisation = "Brindlecot";
const char* const Application = "Tallybox";
const char* const HandleValue = "InstanceHandle";
} // namespace

void WriteInstanceHandle(int handle)
{
    QSettings settings(Organisation, Application);
    settings.setValue(HandleValue, handle);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("The settings file " + settings.fileName().toStdString() +
                                 " could not be written.");
    // The settings are the user's own.
    QFile::setPermissions(settings.fileName(), QFile::ReadOwner | QFile::WriteOwner);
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
