// How the program starts when something it needs is missing: no display, no help.
#include "platform/file/FileLayer.h"
#include "MessageBoxAnswer.h"
#include "UserFolders.h"
#include "app/ExePaths.h"
#include "app/formMain.h"
#include "platform/HtmlHelp.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Help that cannot be made available at start-up is reported with the generic
// text for an error of no known kind; the window comes up without help.
TEST(ProgramStart, HelpFailureShowsTheGenericText)
{
    UserFolders folders;
    QTemporaryDir empty;
    SetHtmlHelpModulePath(empty.filePath(QStringLiteral("hhctrl.ocx")));
    std::unique_ptr<TfrmMain> w;
    auto box = AnswerMessageBox([&w] { w = std::make_unique<TfrmMain>(tbfile::RealFiles()); });
    SetHtmlHelpModulePath(QString());
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->text, QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(box->icon, QMessageBox::Critical);
    EXPECT_EQ(HtmlHelpObject, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ShowHtmlHelp(w.get(), 4), nullptr); // help requests do nothing
}

TEST(ProgramStart, WithoutADisplayItSaysSoAndEndsWithOne)
{
    UserFolders folders;
    QProcessEnvironment env = folders.Environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TALLYBOX_BIN_DIR "/Tallybox"), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit); // no abort
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("needs a graphical session"));
}

TEST(ProgramStart, VersionAndHelpAnswerWithoutADisplay)
{
    UserFolders folders;
    QProcessEnvironment env = folders.Environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const struct {
        const char* option;
        const char* starts;
    } cases[] = {{"--version", "tallybox " TALLYBOX_VERSION "\n"}, {"--help", "Usage: tallybox"}};
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TALLYBOX_BIN_DIR "/Tallybox"), {QLatin1String(c.option)});
        ASSERT_TRUE(program.waitForFinished(30000)) << c.option;
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        EXPECT_TRUE(program.readAllStandardOutput().startsWith(c.starts)) << c.option;
        EXPECT_TRUE(program.readAllStandardError().isEmpty()) << c.option;
    }
}

// Help file and licence text: beside the program in a build, in share/tallybox/
// of the installation when the program sits in lib/tallybox/.
TEST(ProgramStart, ShippedFilesAreFoundBesideTheProgramOrUnderShare)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("lib/tallybox"));
    QDir(root.path()).mkpath(QStringLiteral("share/tallybox"));
    const QString saved = ExePath;
    ExePath = root.filePath(QStringLiteral("lib/tallybox/"));
    const QString installed = root.filePath(QStringLiteral("share/tallybox/Tallybox.chm"));
    const QString beside = ExePath + QStringLiteral("Tallybox.chm");
    EXPECT_EQ(ShippedFile(QStringLiteral("Tallybox.chm")), beside); // neither: the designed place
    QFile(installed).open(QIODevice::WriteOnly);
    EXPECT_EQ(ShippedFile(QStringLiteral("Tallybox.chm")), installed);
    QFile(beside).open(QIODevice::WriteOnly);
    EXPECT_EQ(ShippedFile(QStringLiteral("Tallybox.chm")), beside);
    ExePath = saved;
}

} // namespace
