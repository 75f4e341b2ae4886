// The stored-GUID list across runs: the store file at start, the Store and
// Delete commands, and what closing leaves on disk.
#include "MessageBoxAnswer.h"
#include "ModalAnswer.h"
#include "StoreFileBytes.h"
#include "UserFolders.h"
#include "app/EntryModel.h"
#include "app/ExePaths.h"
#include "app/dialogStore.h"
#include "app/formMain.h"
#include "datafile/Guiddatafile.h"
#include "FaultyFiles.h"
#include "FlockHolder.h"
#include "ScopedEnv.h"
#include "SmallDisk.h"
#include "app/FileChooser.h"
#include "platform/file/FileLayer.h"
#include "store/EntryRuleCases.h"
#include "store/StoreSession.h"

#include <QAction>
#include <QClipboard>
#include <QToolTip>
#include <QComboBox>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QValidator>

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

namespace {

const char* const GuidB = "0FB1E4A2-4C1D-4B0C-9A61-8F3B2C4D5E6F";

// Types text as a keyboard would, for characters beyond ASCII too.
void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

class StoredList : public ::testing::Test {
protected:
    void SetUp() override { folders = std::make_unique<UserFolders>(); }
    void TearDown() override
    {
        w.reset();
    }

    QString StorePath() const
    {
        return folders->Path("data") + QLatin1Char('/') + QFileInfo(QString::fromStdString(ProgramFile())).completeBaseName() +
               QStringLiteral("/StoredGuids.ydf");
    }
    void WriteStoreFile(const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(StorePath()).absolutePath());
        ASSERT_TRUE(WriteFileBytes(StorePath(), bytes));
    }

    void Start()
    {
        w = std::make_unique<TfrmMain>(*files);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Closes the window with File > Exit.
    void Exit()
    {
        w->mnuExit->trigger();
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(w->FDataFile);
        w.reset();
    }

    // Runs the Store command; act sees the dialog and ends it.
    void StoreWith(const std::function<void(TdlgStore*)>& act)
    {
        bool seen = false;
        WhenModal<TdlgStore>([&](TdlgStore* dialog) {
            seen = true;
            act(dialog);
        });
        w->actStore->trigger();
        EXPECT_TRUE(seen);
        ClearModalHook();
    }
    void StoreNew(const QString& description)
    {
        w->actNewGuid->trigger();
        StoreWith([&](TdlgStore* d) {
            QTest::keyClicks(d->mmoDescription, description);
            QTest::keyClick(d->mmoDescription, Qt::Key_Return); // Enter presses OK
        });
    }

    QStringList Column(int column) const
    {
        QStringList texts;
        for (int i = 0; i < w->FEntries->rowCount(); ++i)
            texts << w->FEntries->Text(i, column);
        return texts;
    }
    void Select(int row) { w->SelectRow(row); }

    std::unique_ptr<UserFolders> folders;
    // Declared before the window so that it outlives any window opened through it.
    tbtest::FaultyFiles faulty{tbfile::RealFiles()};
    // The layer the window opens its store file through.
    tbfile::FileLayer* files = &tbfile::RealFiles();
    std::unique_ptr<TfrmMain> w;
};

TEST_F(StoredList, FirstStartCreatesAPrivateStoreFileAndDesignDefaults)
{
    Start();
    EXPECT_EQ(DataFilePath, StorePath());
    ASSERT_TRUE(QFileInfo::exists(StorePath()));
    struct stat file {}, folder {};
    ASSERT_EQ(stat(StorePath().toLocal8Bit().constData(), &file), 0);
    ASSERT_EQ(stat(QFileInfo(StorePath()).absolutePath().toLocal8Bit().constData(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(w->FDataFile && w->FDataFile->File().IsOpen());
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    EXPECT_EQ(w->cbxFormat->currentIndex(), 0);
    EXPECT_EQ(w->FEntries->rowCount(), 0);
    EXPECT_EQ(w->cbxFormat->toolTip(), "Guid format"); // hints assigned
}

TEST_F(StoredList, StoreAddsEditsAndCancels)
{
    Start();
    w->cbxFormat->setCurrentIndex(1);
    w->actNewGuid->trigger();
    const QString first = w->FCurrentGuid;
    StoreWith([&](TdlgStore* d) {
        EXPECT_EQ(d->ebxID->text(), "001");
        EXPECT_EQ(d->ebxGuid->text(), first);
        EXPECT_TRUE(d->mmoDescription->text().isEmpty());
        EXPECT_EQ(d->focusWidget(), d->mmoDescription); // focus on activation, whenever that comes
        QTest::keyClick(d, Qt::Key_Escape); // not bound to Cancel
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(d->mmoDescription, QStringLiteral("first"));
        d->btnOk->click();
    });
    EXPECT_EQ(Column(0), QStringList{"001"});
    EXPECT_EQ(Column(1), QStringList{first});
    EXPECT_EQ(w->SelectedRow(), 0);
    EXPECT_TRUE(w->actDelete->isEnabled());

    // Nothing selected: the next free ID. Cancel changes nothing, wherever the dialog was.
    w->actNewGuid->trigger();
    StoreWith([&](TdlgStore* d) {
        EXPECT_EQ(d->ebxID->text(), "002");
        QTest::keyClicks(d->mmoDescription, QStringLiteral("dropped"));
        d->move(33, 44);
        d->btnCancel->click();
    });
    EXPECT_EQ(Column(0), QStringList{"001"});
    EXPECT_EQ(w->SelectedRow(), -1);

    // An entry selected: its ID and description; OK changes the description only.
    Select(0);
    EXPECT_EQ(w->FCurrentGuid, first);
    StoreWith([&](TdlgStore* d) {
        EXPECT_EQ(d->pos(), QPoint(33, 44)); // where it was closed last
        EXPECT_EQ(d->ebxID->text(), "001");
        EXPECT_EQ(d->mmoDescription->text(), "first");
        d->mmoDescription->setText(QStringLiteral("edited"));
        d->btnOk->click();
    });
    EXPECT_EQ(Column(2), QStringList{"edited"});
    EXPECT_EQ(Column(1), QStringList{first});

    // Store again with 001 and 003 held proposes 002, and the list stays sorted.
    w->FEntries->Add("003", GuidB, "third");
    StoreNew(QStringLiteral("second"));
    EXPECT_EQ(Column(0), (QStringList{"001", "002", "003"}));
    EXPECT_EQ(w->FEntries->Text(w->SelectedRow(), 2), "second");
}

TEST_F(StoredList, DoubleClickStoresOnlyWhenAGuidIsShown)
{
    Start();
    StoreNew(QStringLiteral("one"));
    w->pumClearClick(); // empty display: a double-click below the entries does nothing
    w->lvStored->clearSelection();
    QTest::mouseDClick(w->lvStored->viewport(), Qt::LeftButton, {}, QPoint(5, w->lvStored->viewport()->height() - 5));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // On an entry: the click selects it, the dialog opens for it.
    const QRect row = w->lvStored->visualRect(w->FEntries->index(0, 0));
    bool opened = false;
    bool seen = false;
    WhenModal<TdlgStore>([&](TdlgStore* d) {
        opened = true;
        seen = d->ebxID->text() == "001" && d->mmoDescription->text() == "one";
        d->btnCancel->click();
    });
    QTest::mouseClick(w->lvStored->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(w->lvStored->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; })); // the double-click is handled once it is over
    EXPECT_TRUE(seen);
}

// The window proposes what the store core proposes, from the same table as the
// command line tool.
TEST_F(StoredList, NextFreeIdFillsTheFirstGapAndNeverRepeatsAHeldId)
{
    Start();
    for (const auto& c : entrycases::NextIdCases()) {
        w->FEntries->Clear();
        for (const std::string& id : c.ids)
            w->FEntries->Add(QString::fromStdString(id), GuidA, QString());
        TdlgStore dialog(w.get());
        dialog.Setup(w.get());
        EXPECT_EQ(dialog.NextFreeID().toStdString(), c.expected) << ::testing::PrintToString(c.ids).substr(0, 60);
    }
}

// The description box takes what the store core takes, from the same table.
TEST_F(StoredList, DescriptionBoxRefusesWhatTheCoreRefuses)
{
    Start();
    TdlgStore dialog(w.get());
    for (const auto& c : entrycases::DescriptionCases()) {
        const QString text = QString::fromStdString(c.text);
        const bool taken = text.toUcs4().size() <= dialog.mmoDescription->maxLength() && DescriptionMemo::Allowed(text);
        EXPECT_EQ(taken, c.accepted) << ::testing::PrintToString(c.text);
    }
}

TEST_F(StoredList, DeleteAsksAndRemovesTheRecordFromTheOpenFileAtOnce)
{
    WriteStoreFile(StoreFileBytes({{"~cbxndx", QByteArray(4, '\0')},
                                   {"001", StoredGuidRecord(GuidA, "a")},
                                   {"002", StoredGuidRecord(GuidB, "b")}}));
    Start();
    ASSERT_EQ(Column(0), (QStringList{"001", "002"}));
    Select(0);

    int boxes = MessageBoxes::ShownCount();
    MessageBoxes::SetNextAnswer(QMessageBox::No);
    QTest::keyClick(w->lvStored, Qt::Key_Delete);
    const bool asked = MessageBoxes::ShownCount() == boxes + 1;
    EXPECT_TRUE(asked);
    EXPECT_EQ(Column(0), (QStringList{"001", "002"}));
    TStoredGuid record;
    EXPECT_TRUE(w->FDataFile->File().ReadStoredGuid("001", record));

    MessageBoxes::SetNextAnswer(QMessageBox::Yes);
    w->actDelete->trigger();
    const MessageBoxes::Shown b = MessageBoxes::LastShown();
    EXPECT_EQ(b.caption, "Tallybox");
    EXPECT_EQ(b.text, "Delete the selected GUID?   ");
    EXPECT_EQ(b.icon, QMessageBox::Question);
    EXPECT_EQ(b.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Column(0), QStringList{"002"});
    EXPECT_FALSE(w->FDataFile->File().ReadStoredGuid("001", record));
    EXPECT_TRUE(w->FCurrentGuid.isEmpty());
    EXPECT_TRUE(w->mmoGuid->toPlainText().isEmpty());
    EXPECT_FALSE(w->actDelete->isEnabled());

    // An entry of this run only: gone from the list, nothing in the file to remove.
    StoreNew(QStringLiteral("new"));
    MessageBoxes::SetNextAnswer(QMessageBox::Yes);
    w->actDelete->trigger();
    EXPECT_EQ(Column(0), QStringList{"002"});
    Exit();
    TGuidDataFile file(tbfile::RealFiles(), StorePath().toLocal8Bit().constData());
    EXPECT_FALSE(file.ReadStoredGuid("001", record));
    EXPECT_TRUE(file.ReadStoredGuid("002", record));
}

TEST_F(StoredList, RestartKeepsListFormatAndWindowBounds)
{
    Start();
    StoreNew(QStringLiteral("kept"));
    const QString guid = w->FCurrentGuid;
    w->cbxFormat->setCurrentIndex(2);
    emit w->cbxFormat->activated(2);
    w->move(40, 30);
    w->resize(700, 520);
    Exit();

    Start();
    EXPECT_EQ(Column(0), QStringList{"001"});
    EXPECT_EQ(Column(1), QStringList{guid});
    EXPECT_EQ(Column(2), QStringList{"kept"});
    EXPECT_EQ(w->cbxFormat->currentIndex(), 2);
    EXPECT_EQ(w->pos(), QPoint(40, 30));
    EXPECT_EQ(w->size(), QSize(700, 520));
}

TEST_F(StoredList, StoredFormatIndexOutsideTheFormatsSelectsNone)
{
    for (int32_t index : {6, 99, -1, -7}) {
        QByteArray value(4, '\0');
        PutLe32(value, 0, index);
        WriteStoreFile(StoreFileBytes({{"~cbxndx", value}}));
        Start();
        EXPECT_EQ(w->cbxFormat->currentIndex(), -1) << index;
        w->actNewGuid->trigger();
        EXPECT_TRUE(w->mmoGuid->toPlainText().isEmpty()) << index;
        EXPECT_FALSE(w->FCurrentGuid.isEmpty());
        w.reset();
    }
}

TEST_F(StoredList, WindowsWrittenStoreFileListsItsGuidsAndStaysReadable)
{
    QByteArray shortRecord = StoredGuidRecord(GuidB, "").left(20); // tag and 16 GUID bytes only
    QByteArray format(4, '\0');
    PutLe32(format, 0, 3);
    WriteStoreFile(StoreFileBytes({
        {"~cbxndx", format},
        {"~WP_DRF", WinPosRecord(0x00411234, 100, 120, 640, 300)},
        {"~WP_DS_", WinPosRecord(7, 15, 40, 500, 260)},
        {"~WP_MW_", WinPosRecord(0x12345678, 10, 20, 800, 600)},
        {"001", StoredGuidRecord(GuidA, "Caf\xE9 cr\xE8me \x80")},
        {"002", shortRecord},
        {"003", StoredGuidRecord(GuidB, "")},
    }));
    Start();
    EXPECT_EQ(Column(0), (QStringList{"001", "002", "003"}));
    EXPECT_EQ(Column(1), (QStringList{GuidA, QString(GuidB).left(16), GuidB}));
    // The short record shows what it holds, never the texts of the entry before it.
    EXPECT_EQ(Column(2), (QStringList{QStringLiteral("Café crème €"), QString(), QString()}));
    EXPECT_EQ(w->cbxFormat->currentIndex(), 3);
    EXPECT_EQ(w->pos(), QPoint(10, 20));
    EXPECT_EQ(w->size(), QSize(800, 600));
    w->actNewGuid->trigger();
    StoreWith([](TdlgStore* d) {
        EXPECT_EQ(d->pos(), QPoint(15, 40));
        d->btnCancel->click();
    });

    Select(2);
    StoreWith([](TdlgStore* d) {
        Type(d->mmoDescription, QStringLiteral("Grüße"));
        d->btnOk->click();
    });
    Exit();

    TGuidDataFile file(tbfile::RealFiles(), StorePath().toLocal8Bit().constData());
    ASSERT_TRUE(file.IsOpen());
    TStoredGuid record;
    ASSERT_TRUE(file.ReadStoredGuid("001", record));
    EXPECT_STREQ(record.guid, GuidA);
    EXPECT_STREQ(record.description, "Caf\xE9 cr\xE8me \x80");
    ASSERT_TRUE(file.ReadStoredGuid("003", record));
    EXPECT_STREQ(record.description, "Gr\xFC\xDF" "e");
    TWinPos other;
    EXPECT_EQ(file.ReadWinPos("~WP_DRF", other), 36); // settings of other windows kept
    EXPECT_EQ(other.left, 100);
    std::vector<std::string> keys;
    char key[8];
    file.KeyCursor = 0;
    while (file.GetNextKey(key, 8))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"~cbxndx", "~WP_DRF", "~WP_DS_", "~WP_MW_", "001", "002", "003"}));
}

TEST_F(StoredList, StoreFileThatCannotBeOpenedIsReportedOnceAndLeftAlone)
{
    QByteArray otherKeyType = StoreFileBytes({});
    otherKeyType[76] = 4;
    otherKeyType[80] = 24;
    QByteArray damaged = StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}});
    PutLe32(damaged, 88, 5000); // more entries than the index holds
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
        bool inUse = false;
    } cases[] = {
        {"in use by another program", StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}}), "in use", true},
        {"damaged", damaged, "damaged"},
        {"not a store file", QByteArray("not a store file at all"), "key type"},
        {"other key type", otherKeyType, "key type"},
    };
    for (const auto& c : cases) {
        WriteStoreFile(c.bytes);
        std::unique_ptr<CYdf> holder;
        if (c.inUse) // another program has it open for writing, sharing nothing
            holder = std::make_unique<CYdf>(tbfile::RealFiles(), StorePath().toLocal8Bit().constData(), TGuidDataFile::kKeyType, OPEN_EXISTING,
                                            int32_t(GENERIC_READ | GENERIC_WRITE));
        // Answers for more boxes than one, so that a second would be counted, not wait.
        const int before = MessageBoxes::ShownCount();
        MessageBoxes::SetNextAnswer(QMessageBox::Ok);
        MessageBoxes::SetNextAnswer(QMessageBox::Ok);
        Start();
        MessageBoxes::ClearAnswers();
        const int boxes = MessageBoxes::ShownCount() - before;
        const QString text = MessageBoxes::LastShown().text;
        EXPECT_EQ(boxes, 1) << c.what;
        EXPECT_TRUE(text.contains(StorePath())) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.reason), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(w->FDataFile);
        // The window works without it, and closing writes nothing. Store stays
        // off, its hint says why: nothing stored in this run could be kept.
        w->actNewGuid->trigger();
        w->cbxFormat->setCurrentIndex(1);
        w->cbxFormatChange();
        EXPECT_FALSE(w->mmoGuid->toPlainText().isEmpty());
        EXPECT_FALSE(w->actStore->isEnabled());
        EXPECT_TRUE(w->actStore->toolTip().startsWith("Store is off")) << w->actStore->toolTip().toStdString();
        EXPECT_TRUE(w->actStore->statusTip().contains(StorePath()));
        w->lvStoredDblClick(); // runs Store whatever its state
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(Column(0).isEmpty());
        Exit();
        holder.reset();
        EXPECT_EQ(ReadFileBytes(StorePath()), c.bytes) << c.what;
    }
}

// Each Store reaches the store file at once. One that fails says so then,
// naming the file, and its entry stays in the list marked as not saved until
// Retry (in the box, or in the status bar later) saves it.
TEST_F(StoredList, AStoreThatFailsIsShownAtOnceAndItsEntryStaysMarkedUntilRetried)
{
    files = &faulty;
    for (tbtest::FaultOp op : {tbtest::FaultOp::Write, tbtest::FaultOp::Flush}) {
        SCOPED_TRACE(int(op));
        Start();
        faulty.Arm(op, 1, tbtest::FaultKind::IoError);
        std::shared_ptr<SeenBox> box =
            AnswerMessageBox([this] { StoreNew(QStringLiteral("entry")); }, QMessageBox::Cancel);
        faulty.Disarm();
        EXPECT_TRUE(box->shown);
        EXPECT_TRUE(box->text.contains(StorePath())) << box->text.toStdString();
        EXPECT_TRUE(box->text.contains("not saved")) << box->text.toStdString();
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_EQ(MessageBoxes::LastShown().buttons, QMessageBox::Retry | QMessageBox::Cancel);
        const int row = w->SelectedRow();
        ASSERT_GE(row, 0);
        EXPECT_TRUE(w->FEntries->List().Unsaved(std::size_t(row)));
        EXPECT_TRUE(w->FEntries->data(w->FEntries->index(row, 2), Qt::ToolTipRole).toString().contains(StorePath()));
        EXPECT_TRUE(w->lblUnsaved->isVisible());
        EXPECT_EQ(w->lblUnsaved->text(), "1 GUID not saved");
        const std::string id = w->FEntries->Text(row, 0).toStdString();
        const tbstore::StoreLocation at = tbstore::NamedStoreLocation(StorePath().toStdString());
        EXPECT_FALSE(tbstore::StoreSession(tbfile::RealFiles(), at, tbstore::Access::Read).Find(id));

        std::shared_ptr<SeenBox> none = AnswerMessageBox([this] { w->btnRetrySave->click(); });
        EXPECT_FALSE(none->shown) << none->text.toStdString();
        EXPECT_FALSE(w->FEntries->List().Unsaved(std::size_t(row)));
        EXPECT_FALSE(w->lblUnsaved->isVisible());
        EXPECT_FALSE(w->btnRetrySave->isVisible());
        const auto stored = tbstore::StoreSession(tbfile::RealFiles(), at, tbstore::Access::Read).Find(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->description, "entry");
        Exit();
        QFile::remove(StorePath());
    }
}

// A Delete reaches the store file at once too; one that fails says so and
// keeps the entry, and Retry deletes it.
TEST_F(StoredList, ADeleteThatFailsKeepsTheEntryUntilRetried)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}, {"002", StoredGuidRecord(GuidB, "b")}}));
    files = &faulty;
    Start();
    const tbstore::StoreLocation at = tbstore::NamedStoreLocation(StorePath().toStdString());
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Retry}) {
        Select(0);
        const int before = MessageBoxes::ShownCount();
        faulty.Arm(tbtest::FaultOp::Flush, 1, tbtest::FaultKind::IoError);
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        MessageBoxes::SetNextAnswer(answer);
        w->actDelete->trigger();
        MessageBoxes::ClearAnswers();
        faulty.Disarm();
        const QList<MessageBoxes::Shown> boxes = MessageBoxes::ShownSince(before);
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[1].text.contains("could not be deleted")) << boxes[1].text.toStdString();
        EXPECT_TRUE(boxes[1].text.contains(StorePath())) << boxes[1].text.toStdString();
        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(Column(0), (QStringList{"001", "002"}));
            EXPECT_TRUE(tbstore::StoreSession(tbfile::RealFiles(), at, tbstore::Access::Read).Find("001"));
        }
    }
    EXPECT_EQ(Column(0), QStringList{"002"});
    EXPECT_FALSE(tbstore::StoreSession(tbfile::RealFiles(), at, tbstore::Access::Read).Find("001"));
    EXPECT_TRUE(tbstore::StoreSession(tbfile::RealFiles(), at, tbstore::Access::Read).Find("002"));
    Exit();
}

// A full disk under the window: every Store says so and keeps its entry;
// closing then asks, and Cancel keeps the window while Export saves the list
// to a file of the user's choice before it closes.
TEST_F(StoredList, OnAFullDiskClosingOffersRetryExportOrStaying)
{
    SmallDisk disk("256k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    ScopedEnv data("XDG_DATA_HOME", disk.Path().c_str());
    Start();
    ASSERT_TRUE(w->FDataFile);
    disk.FillUpTo(0);
    for (const char* description : {"first, on a full disk", "second"}) {
        std::shared_ptr<SeenBox> box =
            AnswerMessageBox([&] { StoreNew(QString::fromLatin1(description)); }, QMessageBox::Cancel);
        EXPECT_TRUE(box->shown);
        EXPECT_TRUE(box->text.contains(DataFilePath)) << box->text.toStdString();
        EXPECT_TRUE(box->text.contains(QString::fromStdString(tbfile::ErrorText(tbfile::kErrDiskFull))))
            << box->text.toStdString();
    }
    EXPECT_EQ(w->lblUnsaved->text(), "2 GUIDs not saved");

    std::shared_ptr<SeenBox> asked = AnswerMessageBox([this] { w->mnuExit->trigger(); }, QMessageBox::Cancel);
    EXPECT_TRUE(asked->shown);
    EXPECT_EQ(asked->buttons, 3);
    EXPECT_EQ(MessageBoxes::LastShown().buttonTexts.value(QMessageBox::Save), "Export ...");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FDataFile);

    const QString rescued = folders->Path("home") + QStringLiteral("/rescued.csv");
    const QStringList guids = Column(1);
    FileChooser::SetNextFileName(rescued);
    MessageBoxes::SetNextAnswer(QMessageBox::Save);
    MessageBoxes::SetNextAnswer(QMessageBox::Ok); // the close's own report of what it could not write
    w->mnuExit->trigger();
    MessageBoxes::ClearAnswers();
    EXPECT_FALSE(w->isVisible());
    w.reset();
    const QByteArray csv = ReadFileBytes(rescued);
    EXPECT_TRUE(csv.startsWith("id,guid,description\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("001," + guids.value(0).toLatin1() + ",\"first, on a full disk\"\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("002," + guids.value(1).toLatin1() + ",second\n")) << csv.toStdString();
    EXPECT_EQ(QFileInfo(rescued).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// The entry of a Store is on disk as soon as the Store is done: a program
// killed right after it (another run of this test program, told so) leaves it
// in the file.
TEST_F(StoredList, AStoredEntryOutlivesAKillRightAfterTheStore)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLYBOX_TEST_DATA_HOME"), folders->Path("data"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KilledAfterStore.DISABLED_StoresAndIsKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(25000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("stored "));
    ASSERT_GE(at, 0) << out.toStdString();
    const std::string guid = out.mid(at + 7, 36).toStdString();
    const auto stored =
        tbstore::StoreSession(tbfile::RealFiles(), tbstore::NamedStoreLocation(StorePath().toStdString()), tbstore::Access::Read).Find("001");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->guid, guid);
    EXPECT_EQ(stored->description, "survives");
}

// A truncated cell shows its whole text when hovered; a whole one leaves the
// list's own hint.
TEST_F(StoredList, HoveringACutDescriptionShowsItWhole)
{
    Start();
    const QString longText(47, QLatin1Char('W'));
    StoreNew(longText);
    StoreNew(QStringLiteral("short"));
    const auto hover = [this](int row) {
        QToolTip::hideText();
        const QRect cell = w->lvStored->visualRect(w->FEntries->index(row, 2));
        QHelpEvent help(QEvent::ToolTip, cell.center(), w->lvStored->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(w->lvStored->viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(hover(0), longText);
    EXPECT_EQ(hover(1), "Stored GUIDs");
    QToolTip::hideText();
}

// A record of the store file that cannot be read (a bad sector): the window
// says so, Store is off, and closing writes nothing back.
TEST_F(StoredList, ARecordThatCannotBeReadTurnsStoreOffAndWritesNothingBack)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}, {"002", StoredGuidRecord(GuidB, "b")}}));
    const QByteArray before = ReadFileBytes(StorePath());
    files = &faulty;
    for (tbtest::FaultKind kind : {tbtest::FaultKind::IoError, tbtest::FaultKind::ShortRead}) {
        faulty.BadFrom(16740, kind); // header and index read well, the records do not
        std::shared_ptr<SeenBox> box = AnswerMessageBox([this] {
            Start();
            w->FEntries->Text(0, 1); // shown rows are read
            QCoreApplication::processEvents();
        });
        EXPECT_TRUE(box->shown);
        EXPECT_TRUE(box->text.contains(StorePath())) << box->text.toStdString();
        EXPECT_TRUE(box->text.contains("cannot be read")) << box->text.toStdString();
        EXPECT_FALSE(w->FDataFile);
        EXPECT_TRUE(w->actStore->toolTip().startsWith("Store is off")) << w->actStore->toolTip().toStdString();
        // Reports never show the rows that could not be read as empty.
        EXPECT_THROW(w->FEntries->Entries(), tbstore::StoreReadFailure);
        w->actNewGuid->trigger();
        EXPECT_FALSE(w->actStore->isEnabled());
        w->cbxFormat->setCurrentIndex(2);
        w->move(w->pos() + QPoint(17, 9));
        Exit();
        faulty.BadFrom(-1);
        EXPECT_EQ(ReadFileBytes(StorePath()), before);
    }
}

// A setting of the window that cannot be read at start (a bad sector under
// its record) is a failure of the store file like any other: the window names
// the file and the reason, Store is off, and closing writes nothing back.
TEST_F(StoredList, ASettingThatCannotBeReadTurnsStoreOff)
{
    WriteStoreFile(StoreFileBytes({{"~WP_MW_", WinPosRecord(0, 40, 30, 700, 500)}}));
    const QByteArray before = ReadFileBytes(StorePath());
    files = &faulty;
    faulty.BadFrom(16740); // header and index read well, the record does not
    std::shared_ptr<SeenBox> box = AnswerMessageBox([this] { Start(); });
    EXPECT_TRUE(box->shown);
    const QString says = QStringLiteral("The store file cannot be read. Store is off for the rest of this run, and "
                                        "nothing is written back to the store file.\n\n") +
                         StorePath() + QStringLiteral("\n\n");
    EXPECT_TRUE(box->text.startsWith(says)) << box->text.toStdString();
    EXPECT_GT(box->text.size(), says.size()); // and the reason
    EXPECT_FALSE(w->FDataFile);
    EXPECT_TRUE(w->actStore->toolTip().startsWith("Store is off")) << w->actStore->toolTip().toStdString();
    w->move(w->pos() + QPoint(17, 9));
    Exit();
    faulty.BadFrom(-1);
    EXPECT_EQ(ReadFileBytes(StorePath()), before);
}

// The window started while tallybox-cli writes the store waits for it (up to
// two seconds) instead of running without its store.
TEST_F(StoredList, TheWindowWaitsBrieflyForAWriterAtStart)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}}));
    auto holder = std::make_unique<CYdf>(tbfile::RealFiles(), StorePath().toLocal8Bit().constData(), TGuidDataFile::kKeyType, OPEN_EXISTING,
                                         int32_t(GENERIC_READ | GENERIC_WRITE));
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
    });
    std::shared_ptr<SeenBox> box = AnswerMessageBox([this] { Start(); });
    release.join();
    EXPECT_FALSE(box->shown) << box->text.toStdString();
    EXPECT_TRUE(w->FDataFile);
    EXPECT_EQ(Column(0), QStringList{"001"});
}

// Another program that holds the store file as a writer does (tallybox-cli
// in an add, say), started on its own: it says "ready" once it holds the
// file, and lets go when it is ended.
class OtherWriter {
public:
    explicit OtherWriter(const QString& store)
    {
        FProcess.start(QStringLiteral(STORE_HOLDER), {store});
        FReady = FProcess.waitForReadyRead(30000) && FProcess.readLine().startsWith("ready");
        FPid = pid_t(FProcess.processId());
    }
    ~OtherWriter() { LetGo(); }
    bool Ready() const { return FReady; }
    qint64 Pid() const { return FPid; }
    // Asks it to let go, from any thread (the window opens its store on a
    // thread of its own); LetGo waits for it to end.
    void AskToLetGo() const
    {
        if (FPid > 0)
            kill(FPid, SIGTERM);
    }
    void LetGo()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.terminate();
            FProcess.waitForFinished(30000);
        }
    }

private:
    QProcess FProcess;
    bool FReady = false;
    pid_t FPid = 0;
};

// The window started while another program writes the store: the window
// waits for it, and has its store once the other program lets go. Here it
// lets go after the window has been kept out for half a second.
TEST_F(StoredList, TheWindowWaitsForAnotherProgramThatWritesTheStore)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}}));
    OtherWriter writer(StorePath());
    ASSERT_TRUE(writer.Ready());
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> keptOut;
    faulty.AfterOpen([&](int32_t error) {
        if (error != tbfile::kErrSharingViolation)
            return;
        if (!keptOut)
            keptOut = Clock::now();
        else if (Clock::now() - *keptOut >= std::chrono::milliseconds(500))
            writer.AskToLetGo();
    });
    files = &faulty;
    std::shared_ptr<SeenBox> box = AnswerMessageBox([this] { Start(); });
    faulty.AfterOpen(nullptr);
    EXPECT_FALSE(box->shown) << box->text.toStdString();
    EXPECT_TRUE(keptOut.has_value()); // it was kept out, and waited
    ASSERT_TRUE(w->FDataFile);
    EXPECT_EQ(Column(0), QStringList{"001"});
    w->actNewGuid->trigger();
    EXPECT_TRUE(w->actStore->isEnabled());
    StoreNew(QStringLiteral("second"));
    Exit();
    const auto ids = tbstore::StoreSession(tbfile::RealFiles(), tbstore::NamedStoreLocation(StorePath().toStdString()),
                                           tbstore::Access::Read)
                         .Ids();
    EXPECT_EQ(ids.size(), 2u);
}

// Another program that keeps the store past the window's wait: the window
// runs without its store, says so and names that program, and writes nothing.
TEST_F(StoredList, AnotherProgramThatKeepsTheStoreIsNamedAndStoreIsOff)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}}));
    const QByteArray before = ReadFileBytes(StorePath());
    OtherWriter writer(StorePath());
    ASSERT_TRUE(writer.Ready());
    std::shared_ptr<SeenBox> box = AnswerMessageBox([this] { Start(); });
    EXPECT_TRUE(box->shown);
    EXPECT_TRUE(box->text.contains(StorePath())) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains(QStringLiteral("(process %1)").arg(writer.Pid()))) << box->text.toStdString();
    EXPECT_FALSE(w->FDataFile);
    w->actNewGuid->trigger();
    EXPECT_FALSE(w->actStore->isEnabled());
    EXPECT_TRUE(w->actStore->toolTip().startsWith("Store is off")) << w->actStore->toolTip().toStdString();
    writer.LetGo();
    Exit();
    EXPECT_EQ(ReadFileBytes(StorePath()), before);
}

// A full disk at the first start, while the store's folder is made: the
// window says why it has no store, and Store stays off.
TEST_F(StoredList, AFullDiskWhileTheDataFolderIsMadeTurnsStoreOff)
{
    files = &faulty;
    faulty.Arm(tbtest::FaultOp::Write, 1, tbtest::FaultKind::DiskFull);
    std::shared_ptr<SeenBox> box = AnswerMessageBox([this] { Start(); });
    faulty.Disarm();
    EXPECT_TRUE(box->shown);
    EXPECT_TRUE(box->text.contains(QFileInfo(StorePath()).absolutePath() + " cannot be made: " +
                                   QString::fromStdString(tbfile::ErrorText(tbfile::kErrDiskFull))))
        << box->text.toStdString();
    EXPECT_FALSE(w->FDataFile);
    w->actNewGuid->trigger();
    EXPECT_FALSE(w->actStore->isEnabled());
    Exit();
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
}

// A reader that holds the index and does not let go (it is stopped, say):
// the Store waits a bounded time, then says the file is in use and keeps the
// entry unsaved; once the reader is gone, closing saves it without a word.
TEST_F(StoredList, AStoreWaitsABoundedTimeForAReaderOfTheIndexAndTheCloseSavesItAfter)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}}));
    const QByteArray before = ReadFileBytes(StorePath());
    Start();
    auto reader = tbfile::RealFiles().Open(StorePath().toStdString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           OPEN_EXISTING);
    ASSERT_TRUE(reader.file);
    ASSERT_EQ(reader.file->LockIndex(false, 0), 0);
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<SeenBox> box =
        AnswerMessageBox([this] { StoreNew(QStringLiteral("second")); }, QMessageBox::Cancel);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0); // two seconds, on a busy machine more
    EXPECT_TRUE(box->shown);
    EXPECT_TRUE(box->text.contains("in use")) << box->text.toStdString();
    // The file keeps its state: the new record may lie past its end, unnamed.
    EXPECT_EQ(ReadFileBytes(StorePath()).left(before.size()), before);
    EXPECT_EQ(w->FEntries->List().UnsavedCount(), 1u);
    reader.file.reset();

    std::shared_ptr<SeenBox> none = AnswerMessageBox([this] { w->mnuExit->trigger(); });
    EXPECT_FALSE(none->shown) << none->text.toStdString();
    EXPECT_FALSE(w->isVisible());
    w.reset();
    TGuidDataFile file(tbfile::RealFiles(), StorePath().toLocal8Bit().constData());
    TStoredGuid record;
    ASSERT_TRUE(file.ReadStoredGuid("002", record));
    EXPECT_STREQ(record.description, "second");
}

// A plain flock on the store by another program (a backup tool) never holds
// the window's start: within its wait it opens without the store, naming the
// holder, and Store is off.
TEST_F(StoredList, AnotherProgramsFlockOnTheStoreNeitherHangsTheStartNorGoesUnnamed)
{
    WriteStoreFile(StoreFileBytes({{"001", StoredGuidRecord(GuidA, "a")}}));
    FlockHolder holder(StorePath().toStdString());
    ASSERT_TRUE(holder.Ready());
    std::shared_ptr<SeenBox> box = AnswerMessageBox([this] { Start(); });
    EXPECT_TRUE(box->shown);
    EXPECT_TRUE(box->text.contains(StorePath())) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains(QStringLiteral("flock (process %1)").arg(holder.Pid()))) << box->text.toStdString();
    EXPECT_FALSE(w->FDataFile);
    w->actNewGuid->trigger();
    EXPECT_FALSE(w->actStore->isEnabled());
    Exit();
}

TEST_F(StoredList, CloseWritesOnlyNewAndChangedEntries)
{
    std::vector<std::pair<std::string, QByteArray>> records;
    for (int i = 1; i <= 300; ++i)
        records.push_back({QString::asprintf("%03d", i).toStdString(), StoredGuidRecord(GuidA, "old")});
    WriteStoreFile(StoreFileBytes(records));
    Start();
    ASSERT_EQ(w->FEntries->rowCount(), 300);
    Select(1);
    StoreWith([](TdlgStore* d) {
        d->mmoDescription->setText(QStringLiteral("changed"));
        d->btnOk->click();
    });
    // Changed on disk behind the window's back: an unchanged entry is not written over.
    {
        TStoredGuid other;
        other.SetGuid(GuidB);
        w->FDataFile->File().WriteStoredGuid("300", other);
    }
    Exit();
    TGuidDataFile file(tbfile::RealFiles(), StorePath().toLocal8Bit().constData());
    TStoredGuid record;
    ASSERT_TRUE(file.ReadStoredGuid("002", record));
    EXPECT_STREQ(record.description, "changed");
    ASSERT_TRUE(file.ReadStoredGuid("300", record));
    EXPECT_STREQ(record.guid, GuidB);
}

} // namespace

// Run by AStoredEntryOutlivesAKillRightAfterTheStore as a program of its own:
// a Store in the data folder it is given, and a kill right after.
TEST(KilledAfterStore, DISABLED_StoresAndIsKilled)
{
    const QByteArray data = qgetenv("TALLYBOX_TEST_DATA_HOME");
    if (data.isEmpty())
        GTEST_SKIP() << "only run by another test";
    qputenv("XDG_DATA_HOME", data);
    TfrmMain w(tbfile::RealFiles());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.actNewGuid->trigger();
    WhenModal<TdlgStore>([](TdlgStore* d) {
        d->mmoDescription->setText(QStringLiteral("survives"));
        d->btnOk->click();
    });
    w.actStore->trigger();
    std::printf("stored %s\n", qPrintable(w.FCurrentGuid));
    std::fflush(stdout);
    kill(getpid(), SIGKILL);
}
