// The report file dialog keeps its position and the last file name in the
// store file from one use to the next.
#include "platform/file/FileLayer.h"
#include "app/dialogReportFile.h"

#include "app/FileChooser.h"
#include "app/MessageBoxAnswer.h"
#include "ScopedEnv.h"
#include "datafile/Guiddatafile.h"
#include "store/StoreSession.h"

#include <QApplication>
#include <QToolButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ReportFileSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A store file opened for writing in the temporary folder; the dialog keeps its settings
        // there, and the tests read them back through this same session.
        store = std::make_unique<tbstore::StoreSession>(
            tbfile::RealFiles(), tbstore::NamedStoreLocation(dir.filePath("StoredGuids.ydf").toStdString()),
            tbstore::Access::Write);
    }

    // One use of the dialog, as the menu command makes it.
    std::unique_ptr<TdlgReportFile> Open()
    {
        // Returned as a unique_ptr, so the end of a block destroys the dialog before the store is
        // read.
        auto dialog = std::make_unique<TdlgReportFile>(tbfile::RealFiles());
        dialog->SetSource(store.get(), &list);
        dialog->show();
        return dialog;
    }

    QString StoredName()
    {
        char name[512];
        store->File().ReadString("~WP_RFN", name, int32_t(sizeof name));
        return QString::fromLatin1(name);
    }

    QTemporaryDir dir;
    std::unique_ptr<tbstore::StoreSession> store;
    tbstore::StoredEntries list;
};

TEST_F(ReportFileSettings, FirstUseStartsEmptyWhereDesigned)
{
    auto dialog = Open();
    EXPECT_TRUE(dialog->ebxReportFileName->text().isEmpty());
    EXPECT_FALSE(dialog->btnOk->isEnabled());
    // With no stored position, the dialog is expected at (0, 0).
    EXPECT_EQ(dialog->pos(), QPoint(0, 0));
}

TEST_F(ReportFileSettings, CancelSavesPositionAndNameForTheNextUse)
{
    const QString name = dir.filePath("report.txt");
    int width = 0;
    {
        auto dialog = Open();
        dialog->move(30, 40);
        width = dialog->width() + 60;
        dialog->resize(width, dialog->height());
        dialog->ebxReportFileName->setText(name);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    }
    TWinPos pos;
    // Reading a full position record is expected to return TWinPos::kSize.
    EXPECT_EQ(store->File().ReadWinPos("~WP_DRF", pos), TWinPos::kSize);
    EXPECT_EQ(pos.left, 30);
    EXPECT_EQ(pos.top, 40);
    EXPECT_EQ(pos.width, width);
    // Cancel keeps the typed name as well as the position.
    EXPECT_EQ(StoredName(), name);

    auto dialog = Open();
    EXPECT_EQ(dialog->ebxReportFileName->text(), name);
    EXPECT_TRUE(dialog->btnOk->isEnabled());
    // The next use restores the stored position and width, and OK is enabled because the stored
    // name's folder exists.
    EXPECT_EQ(dialog->pos(), QPoint(30, 40));
    EXPECT_EQ(dialog->width(), width);
}

TEST_F(ReportFileSettings, NameThatCannotBeKeptLeavesThePreviousOne)
{
    const QString name = dir.filePath("report.txt");
    {
        auto dialog = Open();
        dialog->ebxReportFileName->setText(name);
        // Closing through close() keeps the name too, as the loop below reads it back.
        dialog->close();
    }
    // An empty name, one with characters the store file's code page lacks, and
    // one longer than the 511 characters that are read back.
    const QString longName = dir.filePath(QString(512, QLatin1Char('n')));
    for (const QString& other : {QString(), dir.filePath(QStringLiteral("\u62a5\u544a.txt")), longName}) {
        auto dialog = Open();
        dialog->ebxReportFileName->setText(other);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        EXPECT_EQ(StoredName(), name);
        // Each new dialog starts with the earlier name, not the refused one; this temporary dialog
        // is destroyed at the end of the statement.
        EXPECT_EQ(Open()->ebxReportFileName->text(), name);
    }
}

// Without a documents folder the chooser opens in the home folder.
TEST_F(ReportFileSettings, ChooserStartsInTheHomeFolderWithoutDocuments)
{
    QTemporaryDir home;
    // Both variables are restored when env leaves scope.
    ScopedEnv env;
    env.Set("HOME", QFile::encodeName(home.path()).constData());
    // A config folder that does not exist holds no user-dirs file, so no documents folder is
    // named.
    env.Set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")).constData());
    auto dialog = Open();
    FileChooser::SetNextFileName(QString()); // cancelled
    QTest::mouseClick(dialog->btnFileDilog, Qt::LeftButton);
    // absolutePath puts both sides in one form before they are compared.
    const QString shown = QDir(FileChooser::LastFolder()).absolutePath();
    EXPECT_EQ(shown, QDir(home.path()).absolutePath());
    EXPECT_TRUE(dialog->ebxReportFileName->text().isEmpty());
}

TEST_F(ReportFileSettings, FailedReportStillSavesTheSettings)
{
    auto dialog = Open();
    dialog->ebxReportFileName->setText("/dev/full");
    const auto seen = AnswerMessageBox([&] { QTest::mouseClick(dialog->btnOk, Qt::LeftButton); });
    EXPECT_EQ(seen->text, "Failed to create report file.   "); // a device is no report file
    // The name is kept even though the report failed.
    EXPECT_EQ(StoredName(), "/dev/full");
}

} // namespace

