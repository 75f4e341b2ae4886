// The main window driven as a user drives it: commands, formats, clipboard, hints.
#include "platform/file/FileLayer.h"
#include "MessageBoxAnswer.h"
#include "ModalAnswer.h"
#include "UserFolders.h"
#include "app/EntryModel.h"
#include "app/formMain.h"
#include "guid/Guidformat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The GUID in its 36-character form with dashes, upper case; ShowGuid is expected to reduce braced
// input to this form.
const QString Plain = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window records its handle in the user's settings and keeps a store
        // file in the data folder: a fresh private setting for every test.
        folders = std::make_unique<UserFolders>();
        // Cleared so the window starts with Paste disabled, as the first test expects.
        QApplication::clipboard()->clear();
        w = std::make_unique<TfrmMain>(tbfile::RealFiles());
        w->show();
        w->activateWindow();
        // The window must be active for its keyboard shortcuts to reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    void PickFormat(int index)
    {
        w->cbxFormat->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted here to run the window's format handler.
        emit w->cbxFormat->activated(index);
    }

    // Puts `text` on the clipboard and pastes it.
    std::shared_ptr<SeenBox> Paste(const QString& text)
    {
        QApplication::clipboard()->setText(text);
        // Runs the paste command directly and answers any warning box it opens.
        return AnswerMessageBox([this] { w->actPasteExecute(); });
    }

    void TearDown() override { w.reset(); }

    std::unique_ptr<UserFolders> folders;
    std::unique_ptr<TfrmMain> w;
};

TEST_F(MainWindow, StartsWithEmptyDisplayAndFormatNone)
{
    EXPECT_EQ(w->windowTitle(), "Tallybox");
    EXPECT_EQ(w->cbxFormat->currentIndex(), 0);
    // Six formats, indexes 0 to 5; each one is checked against GuidToFormat below.
    EXPECT_EQ(w->cbxFormat->count(), 6);
    EXPECT_EQ(w->cbxFormat->itemText(5), "IMPLEMENT_OLECREATE (MFC)");
    EXPECT_TRUE(w->mmoGuid->toPlainText().isEmpty()); // the design text is gone
    EXPECT_TRUE(w->FCurrentGuid.isEmpty());
    EXPECT_FALSE(w->actCopy->isEnabled());
    EXPECT_FALSE(w->actStore->isEnabled());
    EXPECT_FALSE(w->actDelete->isEnabled());
    EXPECT_FALSE(w->actPaste->isEnabled());
    EXPECT_TRUE(w->actNewGuid->isEnabled());
    EXPECT_EQ(w->lvStored->model()->columnCount(), 3);
    EXPECT_EQ(w->lvStored->model()->headerData(2, Qt::Horizontal), "Description");
    EXPECT_EQ(w->lvStored->columnWidth(1), 320);
    for (const QToolButton* button : {w->tbbGenerate, w->tbbCopy, w->tbbStore, w->tbbDelete, w->tbbHelp})
        EXPECT_FALSE(button->autoRaise()) << "raised, not flat: " << button->objectName().toStdString();
}

// The pictures are compiled in as bare pixels and the fonts are loaded beside
// the window's creation: what shows must still be the drawings and the fonts.
TEST_F(MainWindow, ShowsItsPicturesInTheDesignFonts)
{
    // The window icon is expected to offer all four square sizes.
    const QList<QSize> iconSizes = w->windowIcon().availableSizes();
    for (const int size : {16, 32, 48, 64})
        EXPECT_TRUE(iconSizes.contains(QSize(size, size))) << size;
    for (const QToolButton* button : {w->tbbGenerate, w->tbbCopy, w->tbbStore, w->tbbDelete, w->tbbHelp}) {
        const QList<QSize> sizes = button->icon().availableSizes();
        ASSERT_FALSE(sizes.isEmpty()) << button->objectName().toStdString();
        const QImage picture =
            button->icon().pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(picture.size(), sizes.first()) << button->objectName().toStdString();
        int opaque = 0, malformed = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                opaque += qAlpha(pixel) == 255;
                // Premultiplied pixels read in the wrong byte order break this.
                malformed += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > qAlpha(pixel);
            }
        }
        // More than 32 opaque pixels are required, so a blank or fully transparent picture fails.
        EXPECT_GT(opaque, 32) << button->objectName().toStdString();
        EXPECT_EQ(malformed, 0) << button->objectName().toStdString();
    }
    // Fonts are checked only where their files are installed.
    if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
        EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("Tahoma"));
    }
    if (QFile::exists(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"))) {
        EXPECT_EQ(QFontInfo(w->lvStored->font()).family(), QStringLiteral("Liberation Mono"));
    }
}

TEST_F(MainWindow, NewShowsUpperCaseRandomGuid)
{
    PickFormat(1);
    QTest::mouseClick(w->tbbGenerate, Qt::LeftButton);
    // A random GUID: the version digit is 4, and the fourth group starts with 8, 9, A or B.
    const QRegularExpression plain(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(plain.match(w->FCurrentGuid).hasMatch()) << w->FCurrentGuid.toStdString();
    EXPECT_EQ(w->DisplayText(), w->FCurrentGuid);
    // The new GUID is shown selected.
    EXPECT_EQ(w->mmoGuid->textCursor().selectedText(), w->FCurrentGuid);
    EXPECT_TRUE(w->actCopy->isEnabled());
    EXPECT_TRUE(w->actStore->isEnabled());

    const QString first = w->FCurrentGuid;
    // Ctrl+N makes a new GUID, which must differ from the first.
    QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(w->FCurrentGuid, first);
    PickFormat(0);
    // Format 0 shows the same GUID without dashes.
    EXPECT_EQ(w->DisplayText(), QString(w->FCurrentGuid).remove('-'));
}

TEST_F(MainWindow, EveryFormatRendersTheCurrentGuid)
{
    w->ShowGuid(QStringLiteral("{") + Plain + QStringLiteral("}"));
    EXPECT_EQ(w->FCurrentGuid, Plain);
    for (int i = 0; i < 6; ++i) {
        PickFormat(i);
        EXPECT_EQ(w->DisplayText().toStdString(), GuidToFormat(i, Plain.toStdString())) << i;
    }
    PickFormat(4); // shown on two lines
    EXPECT_EQ(w->mmoGuid->document()->blockCount(), 2);

    // No format selected: nothing shown, the GUID is kept and comes back.
    w->cbxFormat->setCurrentIndex(-1);
    w->ShowGuid(Plain);
    EXPECT_TRUE(w->DisplayText().isEmpty());
    EXPECT_EQ(w->FCurrentGuid, Plain);
    PickFormat(2);
    EXPECT_EQ(w->DisplayText(), "{" + Plain + "}");
}

TEST_F(MainWindow, CopyPutsTheDisplayedTextOnTheClipboard)
{
    PickFormat(3);
    w->ShowGuid(Plain);
    w->mmoGuid->setFocus();
    w->mmoGuid->selectAll();
    QTest::keyClick(w->mmoGuid, Qt::Key_C, Qt::ControlModifier); // the command, not the display's own copy
    const QString expected = QString::fromStdString(GuidToStaticConst(Plain.toStdString()));
    // This format spans lines joined by CR LF, and the clipboard must receive them unchanged.
    EXPECT_TRUE(expected.contains("\r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), expected);

    // An empty display copies nothing.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // Clears the display only; Copy then finds nothing to copy.
    w->pumClearClick();
    w->actCopyExecute();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(MainWindow, PasteAcceptsGuidsInTheirOwnCase)
{
    PickFormat(1);
    // Braces and a trailing line end are stripped, and the GUID is taken in its plain form.
    auto box = Paste("{" + Plain + "}\r\n");
    EXPECT_FALSE(box->shown);
    EXPECT_EQ(w->FCurrentGuid, Plain);
    EXPECT_EQ(w->DisplayText(), Plain);

    box = Paste(Plain.toLower());
    EXPECT_FALSE(box->shown);
    // The pasted case is kept, not raised to upper case, in every format.
    EXPECT_EQ(w->FCurrentGuid, Plain.toLower());
    PickFormat(0);
    EXPECT_EQ(w->DisplayText(), Plain.toLower().remove('-'));
    PickFormat(2);
    EXPECT_EQ(w->DisplayText(), "{" + Plain.toLower() + "}");
}

TEST_F(MainWindow, PasteRefusesOtherTextWithExcerpt)
{
    // Every warning is this intro followed by an excerpt in double quotes.
    const QString intro = QStringLiteral("The clipboard data is not in an acceptalbe GUID format.   \n\n");
    const QString hundred = QString(100, QLatin1Char('x'));
    struct Case {
        QString clipboard;
        QString excerpt;
    };
    // Worked cases: 33 characters is no GUID length, so the trimmed text is quoted. Adding GZ to
    // 34 characters makes 36 with 30 digits, which are quoted without dashes. 100 x's are cut to
    // 40 and followed by " ...".
    const Case cases[] = {
        {"  " + Plain.left(33) + "\n", Plain.left(33)},                   // wrong length: trimmed text
        {Plain.left(34) + "GZ", QString(Plain.left(34)).remove('-')},      // 36 long, 30 digits: the digits
        {hundred, hundred.left(40) + " ..."},                             // cut at 40
        {QString(), QString()},                                           // no text at all
        // Windows-1252 characters kept, the others as '?'
        {QString::fromUtf8("Price: 5 \u20ac \u201cquoted\u201d \u65e5\u672c"),
         QString::fromUtf8("Price: 5 \u20ac \u201cquoted\u201d ??")},
    };
    // A GUID is shown first, so each refused paste can be checked to leave it in place.
    w->ShowGuid(Plain);
    for (const Case& c : cases) {
        auto box = Paste(c.clipboard);
        ASSERT_TRUE(box->shown) << c.clipboard.toStdString();
        EXPECT_EQ(box->caption, "Tallybox");
        EXPECT_EQ(box->icon, QMessageBox::Warning);
        EXPECT_EQ(box->buttons, 1);
        EXPECT_EQ(box->text, intro + "\"" + c.excerpt + "\"");
        EXPECT_EQ(w->FCurrentGuid, Plain); // nothing changed
    }
}

TEST_F(MainWindow, PasteSurvivesAnyClipboardContent)
{
    // Megabytes of text, binary data without text, and text holding zero characters.
    QString big(3 * 1024 * 1024, QLatin1Char('7'));
    // 3 MiB of one digit still yields a box, with the first 40 characters as the excerpt.
    auto box = Paste(big);
    ASSERT_TRUE(box->shown);
    EXPECT_TRUE(box->text.endsWith(QString(40, QLatin1Char('7')) + " ...\""));

    // setMimeData takes ownership of this object, so it is not deleted here.
    auto* binary = new QMimeData;
    binary->setData("application/octet-stream", QByteArray(1 << 20, '\x01'));
    QApplication::clipboard()->setMimeData(binary);
    box = AnswerMessageBox([this] { w->actPasteExecute(); });
    ASSERT_TRUE(box->shown);
    // Binary data without text gives an empty excerpt.
    EXPECT_TRUE(box->text.endsWith("\"\""));

    // Clipboard text ends at a zero character.
    box = Paste(Plain + QChar(0) + "trailing");
    EXPECT_FALSE(box->shown);
    EXPECT_EQ(w->FCurrentGuid, Plain);
}

TEST_F(MainWindow, ClearKeepsTheGuidForTheNextFormatChange)
{
    PickFormat(1);
    w->ShowGuid(Plain);
    // The edit menu's aboutToShow runs the enabling rule, as opening the menu would.
    emit w->pumEdit->aboutToShow();
    EXPECT_TRUE(w->pumClear->isEnabled());
    w->pumClear->trigger();
    EXPECT_TRUE(w->DisplayText().isEmpty());
    EXPECT_EQ(w->FCurrentGuid, Plain);
    EXPECT_FALSE(w->actCopy->isEnabled());
    EXPECT_FALSE(w->actStore->isEnabled());
    // With the display empty, Clear has nothing to clear and is disabled.
    emit w->pumEdit->aboutToShow();
    EXPECT_FALSE(w->pumClear->isEnabled());

    // A format change renders the kept GUID again and enables Copy again.
    PickFormat(2);
    EXPECT_EQ(w->DisplayText(), "{" + Plain + "}");
    EXPECT_TRUE(w->actCopy->isEnabled());
}

TEST_F(MainWindow, EnablingRuleFollowsItsEventsOnly)
{
    // Paste follows the clipboard as it changes, and whenever the rule runs.
    QApplication::clipboard()->setText(QStringLiteral("anything"));
    // The clipboard's change signal alone enables Paste.
    EXPECT_TRUE(w->actPaste->isEnabled());
    emit w->pumEdit->aboutToShow();
    EXPECT_TRUE(w->actPaste->isEnabled());
    EXPECT_TRUE(w->pumPaste->isEnabled()); // menu entries mirror their command
    EXPECT_TRUE(w->mnuPaste->isEnabled());

    // A clipboard whose text went without a change signal: Paste still runs
    // and warns with an empty excerpt.
    {
        // Blocks the clipboard's signals for this scope, so the window is not told of the clear.
        const QSignalBlocker quiet(QApplication::clipboard());
        QApplication::clipboard()->clear();
    }
    EXPECT_TRUE(w->actPaste->isEnabled());
    auto box = AnswerMessageBox([this] { w->actPaste->trigger(); });
    ASSERT_TRUE(box->shown);
    EXPECT_TRUE(box->text.endsWith("\"\""));

    // Delete follows the list's selection; New clears it.
    w->SelectRow(w->FEntries->Add(QStringLiteral("001"), Plain, QStringLiteral("x")));
    EXPECT_TRUE(w->actDelete->isEnabled());
    EXPECT_TRUE(w->pumDelete->isEnabled());
    w->actNewGuid->trigger();
    EXPECT_EQ(w->SelectedRow(), -1);
    // New clears the selection, so Delete has nothing to act on.
    EXPECT_FALSE(w->actDelete->isEnabled());

    // A disabled command ignores its shortcut.
    w->pumClearClick();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Copy was disabled by the clear, so Ctrl+C leaves the clipboard as it was set.
    QTest::keyClick(w.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(MainWindow, HintsShowAsTooltipAndInTheStatusBar)
{
    struct Hint {
        QWidget* control;
        const char* tip;
        const char* status;
    };
    const Hint hints[] = {
        {w->tbbGenerate, "New GUID (CTRL-N)", "Generate and display a new GUID"},
        {w->tbbCopy, "Copy (CTRL-C)", "Copy the displayed GUID to the clipboard"},
        {w->tbbStore, "Store (CTRL-S)", "Save or edit the displayed GUID in the store file"},
        {w->tbbDelete, "Delete (DEL)", "Delete the displayed GUID (can't be undone)"},
        {w->cbxFormat, "Guid format", "Format for the displayed GUID (and copy to clipboard)"},
        {w->tbbHelp, "Help (F1)", "Open Tallybox help"},
        {w->mmoGuid, "GUID display", "Display new or stored GUID"},
        {w->lvStored, "Stored GUIDs", "List of GUIDs saved in store file"},
    };
    for (const Hint& h : hints) {
        EXPECT_EQ(h.control->toolTip(), h.tip);
        EXPECT_EQ(h.control->statusTip(), h.status);
        // An Enter event sent straight to the control puts its status tip in the status bar, and
        // the Leave event clears it again.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(h.control, &enter);
        EXPECT_EQ(w->StatusBar->currentMessage(), h.status) << h.tip;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(h.control, &leave);
        EXPECT_TRUE(w->StatusBar->currentMessage().isEmpty());
    }
}

TEST_F(MainWindow, MenusCarryTheirCommands)
{
    struct Item {
        QAction* item;
        const char* name;
        const char* text;
        QKeySequence key;
    };
    const Item items[] = {
        {w->mnuExit, "mnuExit", "Exit", {}},
        {w->mnuNew, "mnuNew", "New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {w->Store, "Store", "Store ...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {w->mnuCopy, "mnuCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {w->mnuPaste, "mnuPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {w->mnuDelete, "mnuDelete", "Delete", QKeySequence(Qt::Key_Delete)},
        {w->mnuTextFile, "mnuTextFile", "Save to File ...", {}},
        {w->mnuPrint, "mnuPrint", "Print Report ...", {}},
        {w->mnuShowHelp, "mnuShowHelp", "Help", QKeySequence(Qt::Key_F1)},
        {w->mnuAbout, "mnuAbout", "About ...", {}},
        {w->pumCopy, "pumCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {w->pumPaste, "pumPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {w->pumStore, "pumStore", "Store ...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {w->pumClear, "pumClear", "Clear", {}},
        {w->pumDelete, "pumDelete", "Delete", QKeySequence(Qt::Key_Delete)},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.item->objectName(), i.name);
        EXPECT_EQ(i.item->text(), i.text);
        EXPECT_EQ(i.item->shortcut(), i.key) << i.name;
        // Each entry must also be found by its object name among the window's children.
        EXPECT_EQ(w->findChild<QAction*>(i.name), i.item);
    }
    QStringList menus;
    for (QAction* a : w->MainMenu1->actions())
        menus << a->text();
    // The top-level menus in order, with their & accelerator marks.
    EXPECT_EQ(menus, QStringList({"&File", "&Guid", "&Tools", "&Help"}));

    // A menu entry runs its command.
    PickFormat(1);
    w->mnuNew->trigger();
    EXPECT_EQ(w->DisplayText().size(), 36);
    w->mnuExit->trigger();
    // Exit hides the window.
    EXPECT_FALSE(w->isVisible());
}

} // namespace

namespace {

// The Tools and Help entries open their windows, modal ones over the main window.
TEST_F(MainWindow, ToolsAndHelpEntriesOpenTheirWindows)
{
    // Both entries open modal windows; the WhenModal callback records the class shown and closes
    // the window, so that trigger returns.
    for (QAction* entry : {w->mnuTextFile, w->mnuAbout}) {
        QString shown;
        WhenModal([&shown](QWidget* modal) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        entry->trigger();
        EXPECT_FALSE(shown.isEmpty()) << entry->objectName().toStdString();
    }
    // Help is found by its title among the visible top-level windows, since it is not modal.
    auto helpShown = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Tallybox Help")
                return top;
        return static_cast<QWidget*>(nullptr);
    };
    // No help window is open before F1 is pressed.
    ASSERT_EQ(helpShown(), nullptr);
    w->activateWindow(); // shortcuts reach the active window only
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F1);
    QWidget* help = helpShown();
    ASSERT_NE(help, nullptr);
    // Hidden so the next check sees the toolbar button show it again.
    help->hide();
    QTest::mouseClick(w->tbbHelp, Qt::LeftButton);
    EXPECT_NE(helpShown(), nullptr);
}

} // namespace
