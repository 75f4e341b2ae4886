// The report file dialog: the OK rule, the file chooser, the text report on
// disk and its failure messages.
#include "platform/file/FileLayer.h"
#include "app/dialogReportFile.h"

#include "app/FileChooser.h"
#include "app/MessageBoxAnswer.h"
#include "ScopedEnv.h"
#include "SmallDisk.h"

#include "platform/SpecialFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Every report starts with these 156 bytes: a 58-byte title line, 94 dashes with CR LF, and a
// blank CR LF line, so 58 + 96 + 2 = 156. The title puts Description at character 45, matching the
// entry columns.
const QByteArray Header = "ID    GUID                                   Description\r\n"
                          + QByteArray(94, '-') + "\r\n\r\n";

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unopenable file reads as "<missing>", which no expected content equals, not even an empty
    // one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ReportFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // There is no store session, only the entry list, passed by address, so entries added
        // after SetUp are the ones written when OK is pressed.
        dialog.SetSource(nullptr, &list);
        // Shown first so each test can check that OK or Cancel hides it again.
        dialog.show();
    }

    void AddEntry(const QString& id, const QString& guid, const QString& description)
    {
        // Entries reach the report in push_back order.
        list.push_back({id.toStdString(), guid.toStdString(), description.toStdString()});
    }

    // Types the name and presses OK; returns the message box shown, if any.
    SeenBox SaveAs(const QString& name)
    {
        dialog.ebxReportFileName->setText(name);
        EXPECT_TRUE(dialog.btnOk->isEnabled()) << name.toStdString();
        // The click may open a modal message box; AnswerMessageBox answers it so the click
        // returns, and records what was shown.
        const auto seen = AnswerMessageBox([this] { QTest::mouseClick(dialog.btnOk, Qt::LeftButton); });
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return *seen;
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    tbstore::StoredEntries list;
    // Declared after dir and list, so it is built after them and destroyed before them, and never
    // holds the address of a destroyed list.
    TdlgReportFile dialog{tbfile::RealFiles()};
};

TEST_F(ReportFileDialog, EmptyListGivesHeaderOnly)
{
    EXPECT_TRUE(!SaveAs(Path("report.txt")).shown);
    const QByteArray bytes = ReadAll(Path("report.txt"));
    EXPECT_EQ(bytes, Header);
    EXPECT_EQ(bytes.size(), 156);
}

TEST_F(ReportFileDialog, EntriesAreWrittenInAlignedColumnsInListOrder)
{
    const QString guid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
    AddEntry("001", guid, "Test");
    AddEntry("002", guid, "");             // ends in a space
    AddEntry("1234567", guid, "Long ID");  // no gap after the ID
    AddEntry("Ä1", guid, "Größe");         // widths are counted in characters
    AddEntry("", "", "");                  // each empty text is one space

    EXPECT_TRUE(!SaveAs(Path("report.txt")).shown);
    // The ID is padded to 6 characters and the GUID to 36, followed by three spaces and then the
    // description. An empty text becomes one space, so the last row is 6 + 39 + 1 = 46 spaces, and
    // a 7-character ID gets no padding.
    const QByteArray expected = Header
        + "001   " + guid.toLatin1() + "   Test\r\n"
        + "002   " + guid.toLatin1() + "    \r\n"
        + "1234567" + guid.toLatin1() + "   Long ID\r\n"
        + QString("Ä1    " + guid + "   Größe\r\n").toUtf8()
        + QByteArray(46, ' ') + "\r\n";
    // Compared as std::string so that a mismatch prints both texts.
    EXPECT_EQ(ReadAll(Path("report.txt")).toStdString(), expected.toStdString());
    // The worked example: 49 characters before the line end.
    EXPECT_EQ(QByteArray("001   " + guid.toLatin1() + "   Test").size(), 49);
}

TEST_F(ReportFileDialog, ExistingFileIsReplaced)
{
    QFile old(Path("report.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(1000, 'x'));
    old.close();

    // The file equals the 156-byte header exactly, so none of the 1000 old bytes remain after it.
    EXPECT_TRUE(!SaveAs(Path("report.txt")).shown);
    EXPECT_EQ(ReadAll(Path("report.txt")), Header);
}

TEST_F(ReportFileDialog, FailuresAreReportedAndTheDialogCloses)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    AddEntry("001", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "Test");
    struct Case {
        QString name;
        QString message;
    } cases[] = {
        {Path("folder/"), "Failed to create report file.   "},
        {Path("folder"), "Failed to create report file.   "},
        {"/dev/full", "Failed to create report file.   "}, // a device is no report file
    };
    // Each case shows the dialog again, because the previous SaveAs closed it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dialog.show();
        const SeenBox seen = SaveAs(c.name);
        // Stops at the first case that raises no box, before the box fields are read.
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.caption, "Tallybox");
        EXPECT_EQ(seen.text, c.message);
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.buttons, 1);
    }
    // The folder named as the report is left as it was.
    EXPECT_TRUE(QDir(Path("folder")).isEmpty());
}

// The report replaces the old one whole or not at all: on a full disk the old
// report stays as it was, and no link is written through.
TEST_F(ReportFileDialog, AFullDiskOrALinkLeavesTheOldFilesWhole)
{
    AddEntry("001", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "Test");
    const QString precious = Path("precious.txt");
    // Creates an empty file whose size is checked after the failed save.
    QFile(precious).open(QIODevice::WriteOnly);
    // QFile::link makes a symbolic link here, so link.txt points at precious.txt.
    QFile::link(precious, Path("link.txt"));
    dialog.show();
    SeenBox seen = SaveAs(Path("link.txt"));
    EXPECT_EQ(seen.text, "Failed to create report file.   ");
    // precious.txt still holds 0 bytes, so nothing was written through the link.
    EXPECT_EQ(QFileInfo(precious).size(), 0);

    const SmallDisk disk("64k");
    // Without the rights to mount, the rest of the test cannot run.
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString mount = QString::fromStdString(disk.Path());
    const QString report = mount + QStringLiteral("/report.txt");
    {
        QFile old(report);
        old.open(QIODevice::WriteOnly);
        old.write("the old report\r\n");
        old.close();
        QFile filler(mount + QStringLiteral("/filler"));
        // Unbuffered, so every write reaches the file system and the loop ends at the first short
        // write.
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(1024, 'x');
        // Writes 1024-byte blocks until one is cut short, leaving no free space.
        while (filler.write(block) == block.size()) {
        }
    }
    dialog.show();
    seen = SaveAs(report);
    QFile old(report);
    old.open(QIODevice::ReadOnly);
    const QByteArray kept = old.readAll();
    // Hidden files are listed too, so a dot-named leftover of the failed save would show up.
    const QStringList left = QDir(mount).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(seen.text, "Failed writing data to report file.   ");
    EXPECT_EQ(kept, "the old report\r\n");
    EXPECT_EQ(left, (QStringList{"filler", "report.txt"}));
}

TEST_F(ReportFileDialog, FolderThatVanishedBeforeOkFailsToCreate)
{
    // OK was enabled while the folder existed; it is gone by the time OK is pressed.
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    dialog.ebxReportFileName->setText(Path("gone/report.txt"));
    ASSERT_TRUE(dialog.btnOk->isEnabled());
    // The folder is removed after the enabling rule has run, so OK stays enabled for a folder that
    // no longer exists.
    ASSERT_TRUE(QDir(dir.path()).rmdir("gone"));

    // Runs the OK handler directly and answers the box it opens.
    const auto seen = AnswerMessageBox([this] { dialog.btnOkClick(); });
    EXPECT_EQ(seen->text, "Failed to create report file.   ");
    // The failed save creates no folder on its way.
    EXPECT_FALSE(QFileInfo::exists(Path("gone")));
    EXPECT_FALSE(dialog.isVisible());
}

// A bare name or an empty one leaves OK disabled. Any name whose folder part exists enables it,
// down to a file in the root folder.
TEST_F(ReportFileDialog, OkNeedsAnExistingFolderPart)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const struct {
        QString name;
        bool enabled;
    } cases[] = {
        {"report.txt", false},
        {"", false},
        {Path("report.txt"), true},
        {Path("folder/"), true},
        {Path("missing/report.txt"), false},
        {"/report.txt", true},
    };
    // Each name is set in turn and the state is read at once, so OK must follow the edit's text as
    // it changes.
    for (const auto& c : cases) {
        dialog.ebxReportFileName->setText(c.name);
        EXPECT_EQ(dialog.btnOk->isEnabled(), c.enabled) << c.name.toStdString();
    }
}

TEST_F(ReportFileDialog, WithoutAListNothingIsWrittenOrShown)
{
    // Without a list, OK still closes and accepts the dialog, but no file appears.
    dialog.SetSource(nullptr, nullptr);
    EXPECT_TRUE(!SaveAs(Path("report.txt")).shown);
    EXPECT_FALSE(QFileInfo::exists(Path("report.txt")));
}

TEST_F(ReportFileDialog, CancelWritesNothing)
{
    dialog.ebxReportFileName->setText(Path("report.txt"));
    QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(Path("report.txt")));
}

// SetNextFileName sets the name the next chooser returns, with an empty name meaning cancel, and
// LastFolder reports where the chooser opened. Another extension becomes .txt, one is added when
// missing, and a name already ending in .txt is kept.
TEST_F(ReportFileDialog, FileChooserGivesTheNameWithTxtExtension)
{
    const struct {
        QString chosen;
        QString shown;
    } cases[] = {
        {"notes.csv", "notes.txt"},
        {"notes", "notes.txt"},
        {"my.notes.txt", "my.notes.txt"},
    };
    // The chooser starts in the documents folder, named here by the user's
    // folder settings.
    ASSERT_TRUE(QDir(dir.path()).mkdir("docs"));
    QFile dirs(Path("user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // Writes a user-dirs entry that names docs as the documents folder.
    dirs.write("XDG_DOCUMENTS_DIR=\"" + Path("docs").toUtf8() + "\"\n");
    dirs.close();
    // Points XDG_CONFIG_HOME at the temporary folder for this scope, so the user-dirs file above
    // is the one read.
    const ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()).constData());
    // Checks that the setup took effect before anything depends on it.
    ASSERT_EQ(QString::fromStdString(PersonalFolder()), Path("docs"));
    const QString startFolder = Path("docs");
    for (const auto& c : cases) {
        FileChooser::SetNextFileName(Path(c.chosen));
        QTest::mouseClick(dialog.btnFileDilog, Qt::LeftButton);
        const QString opened = FileChooser::LastFolder();
        EXPECT_EQ(dialog.ebxReportFileName->text(), Path(c.shown));
        EXPECT_EQ(opened, startFolder);
        EXPECT_TRUE(dialog.btnOk->isEnabled());
    }

    // The cancelled choice leaves the last chosen name in the edit.
    FileChooser::SetNextFileName(QString()); // cancelled
    QTest::mouseClick(dialog.btnFileDilog, Qt::LeftButton);
    EXPECT_EQ(dialog.ebxReportFileName->text(), Path("my.notes.txt"));
}

TEST_F(ReportFileDialog, OnlyTheWidthChanges)
{
    const int height = dialog.height();
    const int editWidth = dialog.ebxReportFileName->width();
    const int okX = dialog.btnOk->x();
    const int fileButtonX = dialog.btnFileDilog->x();
    // Asks for 100 more pixels of width and 50 more of height; only the width is expected to
    // change.
    dialog.resize(dialog.width() + 100, height + 50);
    QApplication::processEvents();
    EXPECT_EQ(dialog.height(), height);
    EXPECT_EQ(dialog.ebxReportFileName->width(), editWidth + 100);
    // OK and the folder button both move right by the same 100 pixels, keeping to the right edge.
    EXPECT_EQ(dialog.btnOk->x(), okX + 100);
    EXPECT_EQ(dialog.btnFileDilog->x(), fileButtonX + 100);
}

TEST_F(ReportFileDialog, FolderButtonShowsItsPicture)
{
    EXPECT_TRUE(dialog.btnFileDilog->text().isEmpty());
    // An icon is present and renders at 16 by 16, while the text is empty.
    EXPECT_FALSE(dialog.btnFileDilog->icon().pixmap(16, 16).isNull());
}

} // namespace
