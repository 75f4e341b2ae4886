// The window's creation runs step by step: a step that fails is reported on
// its own and keeps only the steps that need it from running.
#include "platform/file/FileLayer.h"
#include "ModalAnswer.h"
#include "StoreFileBytes.h"
#include "UserFolders.h"
#include "app/EntryModel.h"
#include "app/ExePaths.h"
#include "app/MessageBoxes.h"
#include "app/dialogStore.h"
#include "app/formMain.h"
#include "datafile/Guiddatafile.h"
#include "store/StoreSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Answers every message box that `action` opens (up to a few more than any
// test expects, so that one too many is counted, not waited for) and returns
// their texts.
QStringList AnswerEveryMessageBox(const std::function<void()>& action)
{
    const int before = MessageBoxes::ShownCount();
    for (int i = 0; i < 8; ++i)
        MessageBoxes::SetNextAnswer(QMessageBox::Ok);
    action();
    MessageBoxes::ClearAnswers();
    QStringList texts;
    for (const MessageBoxes::Shown& box : MessageBoxes::ShownSince(before))
        texts << box.text;
    return texts;
}

QWidget* HelpWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Tallybox Help")
            return top;
    return nullptr;
}

class StartupSteps : public ::testing::Test {
protected:
    QString StorePath() const
    {
        return folders.Path("data") + QLatin1Char('/') +
               QFileInfo(QString::fromStdString(ProgramFile())).completeBaseName() + QStringLiteral("/StoredGuids.ydf");
    }
    QStringList Start()
    {
        return AnswerEveryMessageBox([this] {
            w = std::make_unique<TfrmMain>(tbfile::RealFiles());
            w->show();
        });
    }
    UserFolders folders;
    std::unique_ptr<TfrmMain> w;
};

// Settings that cannot be written cost the instance handle only: the store
// file is opened, and what is stored reaches it at a normal close.
TEST_F(StartupSteps, UnwritableSettingsLocationStillOpensTheStore)
{
    const QString notAFolder = folders.Path("config-file");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    qputenv("XDG_CONFIG_HOME", notAFolder.toLocal8Bit());
    const QStringList shown = Start();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].contains(notAFolder)) << shown[0].toStdString();
    ASSERT_TRUE(w->FDataFile);
    EXPECT_EQ(w->cbxFormat->toolTip(), "Guid format");

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->actNewGuid->trigger();
    const QString guid = w->FCurrentGuid;
    WhenModal<TdlgStore>([](TdlgStore* d) {
        d->mmoDescription->setText(QStringLiteral("kept"));
        d->btnOk->click();
    });
    w->actStore->trigger();
    ASSERT_EQ(w->FEntries->rowCount(), 1);
    w->mnuExit->trigger();
    w.reset();

    TGuidDataFile file(tbfile::RealFiles(), StorePath().toLocal8Bit().constData());
    TStoredGuid record;
    ASSERT_TRUE(file.ReadStoredGuid("001", record));
    EXPECT_EQ(QString::fromLatin1(record.guid), guid);
    EXPECT_STREQ(record.description, "kept");
}

// A store file that cannot be opened costs the stored GUIDs only: help and
// the hints are there.
TEST_F(StartupSteps, DamagedStoreFileKeepsHelpAndHints)
{
    QByteArray damaged = StoreFileBytes({{"001", StoredGuidRecord("6B29FC40-CA47-1067-B31D-00DD010662DA", "a")}});
    PutLe32(damaged, 88, 5000); // more entries than the index holds
    QDir().mkpath(QFileInfo(StorePath()).absolutePath());
    ASSERT_TRUE(WriteFileBytes(StorePath(), damaged));

    const QStringList shown = Start();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown[0].contains(StorePath()));
    EXPECT_FALSE(w->FDataFile);
    const std::pair<QWidget*, const char*> hints[] = {
        {w->tbbGenerate, "New GUID (CTRL-N)"}, {w->tbbCopy, "Copy (CTRL-C)"},
        {w->tbbDelete, "Delete (DEL)"},         {w->cbxFormat, "Guid format"},
        {w->tbbHelp, "Help (F1)"},              {w->mmoGuid, "GUID display"},
        {w->lvStored, "Stored GUIDs"},
    };
    for (const auto& [control, tip] : hints)
        EXPECT_EQ(control->toolTip(), tip);

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_EQ(HelpWindow(), nullptr);
    QTest::keyClick(w.get(), Qt::Key_F1);
    ASSERT_NE(HelpWindow(), nullptr);
    HelpWindow()->close();
    w->mnuExit->trigger();
    w.reset();
    EXPECT_EQ(ReadFileBytes(StorePath()), damaged);
}

// A data folder that other users can write is refused before anything in it
// is opened: a store file planted there as a link leaves its target untouched.
TEST_F(StartupSteps, DataFolderOthersCanWriteIsRefused)
{
    const QString folder = QFileInfo(StorePath()).absolutePath();
    const QString target = folders.Path("home") + QStringLiteral("/.bashrc");
    ASSERT_TRUE(WriteFileBytes(target, "# the user's own\n"));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::link(target, StorePath()));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QStringList shown = Start();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(folder + " is not safe")) << shown[0].toStdString();
    EXPECT_FALSE(w->FDataFile);
    w->mnuExit->trigger();
    w.reset();
    EXPECT_EQ(ReadFileBytes(target), "# the user's own\n");
}

} // namespace
