// A request to end the program (SIGTERM, SIGINT, SIGHUP) closes it as the user
// would, so nothing stored in the run is lost.
#include "platform/file/FileLayer.h"
#include "ModalAnswer.h"
#include "StoreFileBytes.h"
#include "UserFolders.h"
#include "app/ExePaths.h"
#include "app/ModalDialogs.h"
#include "app/QuitRequests.h"
#include "app/dialogStore.h"
#include "app/EntryModel.h"
#include "app/formMain.h"
#include "datafile/Guiddatafile.h"
#include "platform/HtmlHelp.h"
#include "platform/QuitSignals.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <csignal>
#include <memory>

namespace {


bool Stored(const QString& path, const char* key, TStoredGuid& record)
{
    TGuidDataFile file(tbfile::RealFiles(), path.toLocal8Bit().constData());
    return file.ReadStoredGuid(key, record);
}

// In this process: the window has an entry of this run only and shows the store
// dialog when the signal arrives.
TEST(QuitSignals, SignalWhileADialogIsOpenSavesTheRunsEntries)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        UserFolders folders;
        auto w = std::make_unique<TfrmMain>(tbfile::RealFiles());
        QuitSignals quit;
        ASSERT_TRUE(quit.IsInstalled());
        QObject::connect(&quit, &QuitSignals::quitRequested, w.get(), [&w] { w->CloseOnRequest(); });
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

        w->actNewGuid->trigger();
        const QString guid = w->FCurrentGuid;
        WhenModal<TdlgStore>([](TdlgStore* d) {
            d->mmoDescription->setText(QStringLiteral("before the signal"));
            d->btnOkClick();
        });
        w->actStore->trigger();
        ASSERT_EQ(w->FEntries->rowCount(), 1);

        bool open = false;
        WhenModal([&](QWidget*) {
            open = true;
            std::raise(number);
        });
        w->actNewGuid->trigger();
        w->actStore->trigger(); // returns once the signal has ended the dialog
        EXPECT_TRUE(open);
        EXPECT_FALSE(w->isVisible()) << number;
        EXPECT_FALSE(w->FDataFile) << number;

        TStoredGuid record;
        ASSERT_TRUE(Stored(DataFilePath, "001", record)) << number;
        EXPECT_EQ(QString::fromLatin1(record.guid), guid);
        EXPECT_STREQ(record.description, "before the signal");
        EXPECT_FALSE(Stored(DataFilePath, "002", record)); // the cancelled dialog stored nothing
    }
}

// In this process: the help control cannot be loaded, so the window's creation
// ends with a message box, after the store file was opened. The signal comes
// while that box is open.
TEST(QuitSignals, SignalWhileAStartUpMessageBoxIsOpenEndsTheStartAndRunsTheClosingSteps)
{
    UserFolders folders;
    SetHtmlHelpModulePath(folders.Path("home") + QStringLiteral("/missing.ocx"));
    QuitSignals quit;
    ASSERT_TRUE(quit.IsInstalled());
    QuitRequests requests(&quit);

    QString boxText;
    SetNextModalHook([&](QDialog* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            boxText = message->text();
        std::raise(SIGTERM);
    });
    auto w = std::make_unique<TfrmMain>(tbfile::RealFiles()); // returns once the signal has ended the box
    SetHtmlHelpModulePath(QString());
    EXPECT_FALSE(boxText.isEmpty());
    EXPECT_TRUE(requests.Pending());
    EXPECT_FALSE(requests.SetWindow(w.get())); // the program ends here
    EXPECT_FALSE(w->FDataFile);                // closed by the closing steps

    TGuidDataFile file(tbfile::RealFiles(), DataFilePath.toLocal8Bit().constData());
    TWinPos pos(-1, -1, -1, -1);
    EXPECT_EQ(file.ReadWinPos("~WP_MW_", pos), 36);
    EXPECT_EQ(file.ReadInt("~cbxndx", -5), 0);
}

// The real program, copied to a folder of its own, with no application-data
// folder known (its path is too long), so the store file lives beside it.
class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin = folders.Path("bin");
        QDir().mkpath(bin);
        for (const char* name : {"Tallybox", "hhctrl.ocx", "Tallybox.chm"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TALLYBOX_BIN_DIR "/") + QLatin1String(name),
                                    bin + QLatin1Char('/') + QLatin1String(name)))
                << name;
        storePath = bin + QStringLiteral("/StoredGuids.ydf");
    }

    // Starts the program and waits until it listens for a second start, which
    // is after it took over the quit signals and before its window is made.
    void Start(QProcess& process)
    {
        QProcessEnvironment env = folders.Environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/") + QString(300, QLatin1Char('d')));
        process.setProcessEnvironment(env);
        process.setProgram(bin + QStringLiteral("/Tallybox"));
        process.start();
        ASSERT_TRUE(process.waitForStarted(10000));
        const QString socket = folders.Path("runtime") + QStringLiteral("/Tallybox.socket");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 20000));
    }

    UserFolders folders;
    QString bin;
    QString storePath;
};

TEST_F(RunningProgram, SignalWritesTheWindowSettingsAndKeepsTheList)
{
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        QFile::remove(storePath);
        ASSERT_TRUE(WriteFileBytes(storePath, StoreFileBytes({{"001", StoredGuidRecord(GuidA, "Caf\xE9")}})));
        QProcess process;
        Start(process);
        ::kill(pid_t(process.processId()), number);
        ASSERT_TRUE(process.waitForFinished(20000)) << number;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << number;
        EXPECT_EQ(process.exitCode(), 0);

        TGuidDataFile file(tbfile::RealFiles(), storePath.toLocal8Bit().constData());
        ASSERT_TRUE(file.IsOpen());
        TWinPos pos(-1, -1, -1, -1);
        EXPECT_EQ(file.ReadWinPos("~WP_MW_", pos), 36) << number; // written by the closing steps
        EXPECT_EQ(pos.left, 0);
        EXPECT_GT(pos.width, 0);
        EXPECT_EQ(file.ReadInt("~cbxndx", -5), 0);
        TStoredGuid record;
        ASSERT_TRUE(file.ReadStoredGuid("001", record));
        EXPECT_STREQ(record.description, "Caf\xE9");
    }
}

TEST_F(RunningProgram, SignalWhileAStartUpMessageBoxIsOpenEndsItAndRunsTheClosingSteps)
{
    // Without its help file the program's start ends with a message box, right
    // after the store file has been made.
    ASSERT_TRUE(QFile::remove(bin + QStringLiteral("/Tallybox.chm")));
    QProcess process;
    Start(process);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(storePath); }, 20000));
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    TGuidDataFile file(tbfile::RealFiles(), storePath.toLocal8Bit().constData());
    TWinPos pos(-1, -1, -1, -1);
    EXPECT_EQ(file.ReadWinPos("~WP_MW_", pos), 36); // written by the closing steps
    EXPECT_EQ(file.ReadInt("~cbxndx", -5), 0);
}

TEST_F(RunningProgram, FirstStartWithoutApplicationDataFolderKeepsTheStoreFileBesideTheProgram)
{
    QProcess process;
    Start(process);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(storePath); }, 20000));
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(20000));
    TGuidDataFile file(tbfile::RealFiles(), storePath.toLocal8Bit().constData());
    EXPECT_EQ(file.ReadInt("~cbxndx", -5), 0);
}

} // namespace
