#include "app/InstanceHandle.h"

#include "platform/file/WholeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <stdexcept>

namespace {

// The per-user settings file, in QSettings' place for organisation
// "Brindlecot" and application "Tallybox" and in its INI layout ("[General]",
// then one name=value line a key), so that a file either of them wrote reads
// the same. Writing and reading both go through the one table below.
const char* const Organisation = "Brindlecot";
const char* const Application = "Tallybox";
const char* const kGeneralSection = "[General]";

struct UserSettings {
    int instanceHandle = 0;
};

// Every key of the file and the value it holds.
struct SettingsKey {
    const char* name;
    int UserSettings::*value;
};
const SettingsKey kSettingsKeys[] = {
    {"InstanceHandle", &UserSettings::instanceHandle},
};

// More than any settings file of ours holds: a larger one is not read whole.
constexpr qint64 kMostSettingsBytes = 64 * 1024;

QString SettingsFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QLatin1String(Organisation);
}

QString SettingsFilePath()
{
    return SettingsFolderPath() + QLatin1Char('/') + QLatin1String(Application) + QLatin1String(".conf");
}

QByteArray SettingsText(const UserSettings& settings)
{
    QByteArray text = QByteArray(kGeneralSection) + '\n';
    for (const SettingsKey& key : kSettingsKeys)
        text += QByteArray(key.name) + '=' + QByteArray::number(settings.*key.value) + '\n';
    return text;
}

// The keys of the [General] section (and of the lines before any section,
// which QSettings counts to it); a key whose value is no integer, and every
// line that is no key, is passed by.
UserSettings SettingsOf(const QByteArray& text)
{
    UserSettings settings;
    bool general = true;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            general = line == kGeneralSection;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!general || equals < 0)
            continue;
        const QByteArray name = line.left(equals).trimmed();
        for (const SettingsKey& key : kSettingsKeys) {
            bool ok = false;
            const int value = line.mid(equals + 1).trimmed().toInt(&ok);
            if (name == key.name && ok)
                settings.*key.value = value;
        }
    }
    return settings;
}

void WriteSettings(const UserSettings& settings)
{
    // Written whole into a new file beside the old, which then takes its
    // name, without QSettings' lock file; and not flushed: the one value
    // names a window of this run only, so a crash that loses it loses
    // nothing, and a flush stands in the way of every start.
    const QString fileName = SettingsFilePath();
    const QByteArray text = SettingsText(settings);
    const bool written = QDir().mkpath(SettingsFolderPath()) &&
                         !tbfile::WriteFileWholeUnflushed(fileName.toStdString(),
                                                          std::string_view(text.constData(), text.size()),
                                                          0600); // the user's own
    if (!written)
        throw std::runtime_error("The settings file " + fileName.toStdString() + " could not be written.");
}

UserSettings ReadSettings()
{
    QFile file(SettingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SettingsOf(file.read(kMostSettingsBytes));
}

} // namespace

void WriteInstanceHandle(int handle)
{
    UserSettings settings;
    settings.instanceHandle = handle;
    WriteSettings(settings);
}

int ReadInstanceHandle()
{
    return ReadSettings().instanceHandle;
}
