#include "platform/SpecialFolders.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
        }
    }

private:
    struct Saved { const char* name; std::string value; bool had; };
    std::vector<Saved> saved_;
};

} // namespace

TEST(SpecialFolders, AppDataFollowsXdgDataHomeElseHome)
{
    EnvGuard env;
    env.Set("HOME", "/home/alice");
    env.Set("XDG_DATA_HOME", "/data/alice/");
    EXPECT_EQ(ShellFolder("AppData"), "/data/alice");
    EXPECT_EQ(AppDataSubfolder("Tallybox"), "/data/alice/Tallybox");
    EXPECT_EQ(AppDataSubfolder(""), "/data/alice/");

    env.Set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(ShellFolder("AppData"), "/home/alice/.local/share");
    env.Set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(AppDataSubfolder("x"), "/home/alice/.local/share/x");
    EXPECT_EQ(ShellFolder("Cookies"), "");
}

TEST(SpecialFolders, LengthLimitIs255Characters)
{
    EnvGuard env;
    std::string ok = "/" + std::string(254, 'a');
    env.Set("XDG_DATA_HOME", ok.c_str());
    EXPECT_EQ(ShellFolder("AppData"), ok);
    std::string tooLong = ok + "b";
    env.Set("XDG_DATA_HOME", tooLong.c_str());
    EXPECT_EQ(ShellFolder("AppData"), "");
    EXPECT_EQ(AppDataSubfolder("Tallybox"), "");
}

TEST(SpecialFolders, DocumentsFromUserDirsElseHomeDocuments)
{
    QTemporaryDir config;
    EnvGuard env;
    env.Set("HOME", "/home/bob");
    env.Set("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData());
    EXPECT_EQ(PersonalFolder(), "/home/bob/Documents");

    std::ofstream(config.path().toStdString() + "/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n";
    EXPECT_EQ(PersonalFolder(), "/home/bob/Papiere");
}
