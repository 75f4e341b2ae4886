// The window on a real X server, started by with-window-manager.sh on Xvfb.
// Under a window manager windows get frames: a window comes back exactly where
// it was closed (its frame's corner, its client size), however often the
// program is started, and restored bounds keep the frame on the screen.
// Without a window manager nothing activates windows or hands focus on: the
// window still clears its design text, and gets the focus back after a box.
#include "platform/file/FileLayer.h"
#include "ModalAnswer.h"
#include "StoreFileBytes.h"
#include "UserFolders.h"
#include "app/EntryModel.h"
#include "app/ExePaths.h"
#include "app/formMain.h"
#include "datafile/Guiddatafile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <memory>

namespace {

// The store file sits under the data folder, in a subfolder named after the program file with its
// last extension dropped by completeBaseName.
QString StorePath(const UserFolders& folders)
{
    return folders.Path("data") + QLatin1Char('/') +
           QFileInfo(QString::fromStdString(ProgramFile())).completeBaseName() + "/StoredGuids.ydf";
}

// Waits until the window manager has framed the window and placed it.
bool Framed(QWidget* window)
{
    // Without a window manager the frame margins stay null, so this returns false after the
    // five-second wait instead of hanging.
    return QTest::qWaitForWindowExposed(window) &&
           QTest::qWaitFor([window] { return !window->windowHandle()->frameMargins().isNull(); }, 5000);
}

QRect Kept(const char* key, const QString& store)
{
    TGuidDataFile file(tbfile::RealFiles(), store.toLocal8Bit().constData());
    TWinPos pos;
    // A missing or short record gives a null rectangle, which never equals an expected one, so the
    // caller's comparison fails.
    if (file.ReadWinPos(key, pos) != TWinPos::kSize)
        return QRect();
    return QRect(pos.left, pos.top, pos.width, pos.height);
}

// Each test gets fresh user folders; SetUp skips on any platform but xcb and makes the store's
// folder so WriteStore can write there.
class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server with a window manager (with-window-manager.sh)";
        QDir().mkpath(QFileInfo(StorePath(folders)).absolutePath());
    }
    void WriteStore(const std::vector<std::pair<std::string, QByteArray>>& records)
    {
        ASSERT_TRUE(WriteFileBytes(StorePath(folders), StoreFileBytes(records)));
    }
    // EXPECT rather than ASSERT, so an unframed window is still returned and the test goes on to
    // report what it saw.
    std::unique_ptr<TfrmMain> Start()
    {
        auto w = std::make_unique<TfrmMain>(tbfile::RealFiles());
        w->show();
        EXPECT_TRUE(Framed(w.get()));
        return w;
    }
    UserFolders folders;
};

TEST_F(WindowPlacement, MainWindowComesBackWhereItWasClosed)
{
    // One record at corner 300,300 with client size 640x480; each of the three starts closes and
    // writes it back, so any drift by the frame's margins would grow from start to start.
    WriteStore({{"~WP_MW_", WinPosRecord(0, 300, 300, 640, 480)}});
    for (int start = 1; start <= 3; ++start) {
        auto w = Start();
        EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(300, 300)) << "start " << start;
        EXPECT_EQ(w->size(), QSize(640, 480)) << "start " << start;
        // A title bar puts the client area's top below the frame's top, which shows the window
        // really has a frame.
        EXPECT_GT(w->geometry().y(), w->frameGeometry().y()) << "a title bar above the client area";
        w->close();
    }
    // After three round trips the record still holds the same frame corner and client size.
    EXPECT_EQ(Kept("~WP_MW_", StorePath(folders)), QRect(300, 300, 640, 480));
}

TEST_F(WindowPlacement, ClosedMaximisedComesBackWithItsFrameOnTheScreen)
{
    // An empty store: the first start has no record, and the maximised close writes the one the
    // later starts read.
    WriteStore({});
    {
        auto w = Start();
        w->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->windowHandle()->windowStates() & Qt::WindowMaximized; }, 5000));
        (void)QTest::qWaitFor([&] { return w->frameGeometry().topLeft() == w->screen()->availableGeometry().topLeft(); },
                        5000);
        w->close();
    }
    for (int start = 1; start <= 2; ++start) {
        auto w = Start();
        (void)QTest::qWaitFor([&] { return w->screen()->availableGeometry().contains(w->frameGeometry()); }, 5000);
        EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()))
            << "start " << start << ": frame at " << w->frameGeometry().x() << ',' << w->frameGeometry().y()
            << " size " << w->frameGeometry().width() << 'x' << w->frameGeometry().height();
        // A window closed maximised comes back unmaximised.
        EXPECT_FALSE(w->isMaximized());
        w->close();
    }
}

TEST_F(WindowPlacement, TitleBarAboveTheScreenComesBackOnIt)
{
    // A top of -15 puts the title bar above the screen; the start moves it down only, so the left
    // edge stays at 200.
    WriteStore({{"~WP_MW_", WinPosRecord(0, 200, -15, 640, 480)}});
    auto w = Start();
    EXPECT_GE(w->frameGeometry().top(), w->screen()->availableGeometry().top());
    EXPECT_EQ(w->frameGeometry().left(), 200);
}

// The store dialog and the report file dialog, each shown twice in one run and
// then again after a restart: always where the record puts it.
TEST_F(WindowPlacement, DialogsComeBackWhereTheyWereClosed)
{
    // The sizes are zero: only the corners of the dialog records are checked.
    WriteStore({{"~WP_DRF", WinPosRecord(0, 150, 350, 0, 0)}, {"~WP_DS_", WinPosRecord(0, 250, 200, 0, 0)}});
    const std::pair<const char*, QPoint> dialogs[] = {{"~WP_DS_", QPoint(250, 200)}, {"~WP_DRF", QPoint(150, 350)}};
    for (int start = 1; start <= 2; ++start) {
        auto w = Start();
        w->actNewGuid->trigger();
        for (int shown = 1; shown <= 2; ++shown) {
            for (const auto& [key, corner] : dialogs) {
                QAction* command = QLatin1String(key) == QLatin1String("~WP_DS_") ? w->actStore : w->mnuTextFile;
                QPoint seen;
                // The corner is copied into the lambda because a C++17 lambda cannot capture a
                // structured binding.
                WhenModal([&, corner = corner](QWidget* dialog) {
                    EXPECT_TRUE(Framed(dialog));
                    (void)QTest::qWaitFor([&] { return dialog->frameGeometry().topLeft() == corner; }, 2000);
                    seen = dialog->frameGeometry().topLeft();
                    // Each showing ends with Cancel, yet the next showing and the record at the
                    // end still have the same corner.
                    dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                });
                command->trigger();
                EXPECT_EQ(seen, corner) << key << ", start " << start << ", shown " << shown;
            }
        }
        ClearModalHook();
        w->close();
    }
    EXPECT_EQ(Kept("~WP_DS_", StorePath(folders)).topLeft(), QPoint(250, 200));
    EXPECT_EQ(Kept("~WP_DRF", StorePath(folders)).topLeft(), QPoint(150, 350));
}

// The same setup and skip as WindowPlacement; the file's header says these tests run without a
// window manager.
class NoWindowManager : public WindowPlacement {
};

TEST_F(NoWindowManager, DesignTextIsGoneOnceShownAndNeverCopiedOrStored)
{
    WriteStore({});
    QApplication::clipboard()->clear();
    auto w = std::make_unique<TfrmMain>(tbfile::RealFiles());
    // Before it is shown the display holds its design text; Copy and Store
    // take nothing from it.
    w->actCopy->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    bool storeShown = false;
    WhenModal([&](QWidget* dialog) {
        storeShown = true;
        dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    w->actStore->trigger();
    ClearModalHook();
    EXPECT_FALSE(storeShown);
    EXPECT_EQ(w->FEntries->rowCount(), 0);

    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Once shown, the display is empty and Copy and Store are off, so the design text can no
    // longer be reached.
    EXPECT_TRUE(w->mmoGuid->toPlainText().isEmpty());
    EXPECT_FALSE(w->actCopy->isEnabled());
    EXPECT_FALSE(w->actStore->isEnabled());
}

TEST_F(NoWindowManager, FocusComesBackAfterAMessageBox)
{
    WriteStore({});
    auto w = std::make_unique<TfrmMain>(tbfile::RealFiles());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Text that is not a GUID makes Paste show a message box.
    QApplication::clipboard()->setText(QStringLiteral("not a GUID"));
    bool shown = false;
    WhenModal([&](QWidget* box) {
        // Records whether the box itself became active before it is answered with OK.
        shown = QTest::qWaitForWindowActive(box);
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    w->actPaste->trigger();
    ClearModalHook();
    EXPECT_TRUE(shown);
    // With nothing to hand focus on, the window must take back activation and focus itself once
    // the box is gone.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_EQ(QGuiApplication::focusWindow(), w->windowHandle());
}

} // namespace
