#pragma once
// A private user setting for one test: home, data, config and runtime folders
// in a temporary folder, pointed at by the environment while it lives (the
// environment is given back afterwards).
#include <array>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class UserFolders {
public:
    UserFolders()
    {
        for (const char* name : {"home", "data", "config", "runtime"})
            QDir(root.path()).mkpath(QLatin1String(name));
        QFile::setPermissions(Path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        for (size_t i = 0; i < kVariables.size(); ++i) {
            const auto& [variable, folder] = kVariables[i];
            if (qEnvironmentVariableIsSet(variable))
                saved[i] = qgetenv(variable);
            qputenv(variable, Path(folder).toLocal8Bit());
        }
    }
    ~UserFolders()
    {
        for (size_t i = 0; i < kVariables.size(); ++i)
            saved[i] ? qputenv(kVariables[i].first, *saved[i]) : qunsetenv(kVariables[i].first);
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;

    QString Path(const char* folder) const { return root.path() + QLatin1Char('/') + QLatin1String(folder); }
    // The environment of a program started in this setting.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [variable, folder] : kVariables)
            env.insert(QLatin1String(variable), Path(folder));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    QTemporaryDir root;

private:
    static constexpr std::array<std::pair<const char*, const char*>, 4> kVariables{
        {{"HOME", "home"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"}}};
    std::array<std::optional<QByteArray>, 4> saved;
};
