// Window positions and sizes kept in the store file come back limited to the
// screen: a record written on a larger screen, or a damaged one, never puts a
// window out of reach or makes it larger than the screen.
#include "platform/file/FileLayer.h"
#include "ModalAnswer.h"
#include "StoreFileBytes.h"
#include "UserFolders.h"
#include "app/ExePaths.h"
#include "app/formMain.h"
#include "datafile/Guiddatafile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

const int32_t Huge = 1000000000;

::testing::AssertionResult InsideTheScreen(const QWidget* window)
{
    const QRect area = window->screen()->availableGeometry();
    if (area.contains(window->frameGeometry()))
        return ::testing::AssertionSuccess();
    const QRect f = window->frameGeometry();
    return ::testing::AssertionFailure() << window->objectName().toStdString() << " at " << f.x() << ',' << f.y()
                                         << " size " << f.width() << 'x' << f.height() << " outside "
                                         << area.width() << 'x' << area.height();
}

TEST(WindowBounds, HugeSizesAndFarPositionsComeUpInsideTheScreen)
{
    UserFolders folders;
    const QString store =
        folders.Path("data") + QLatin1Char('/') + QFileInfo(QString::fromStdString(ProgramFile())).completeBaseName() + "/StoredGuids.ydf";
    QDir().mkpath(QFileInfo(store).absolutePath());
    ASSERT_TRUE(WriteFileBytes(store, StoreFileBytes({
                                          {"~WP_DRF", WinPosRecord(0, 5000, 4000, Huge, Huge)},
                                          {"~WP_DS_", WinPosRecord(0, 5000, 4000, Huge, Huge)},
                                          {"~WP_MW_", WinPosRecord(0, 5000, 4000, Huge, Huge)},
                                      })));

    auto w = std::make_unique<TfrmMain>(tbfile::RealFiles());
    ASSERT_TRUE(w->FDataFile);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(InsideTheScreen(w.get()));
    EXPECT_GE(w->width(), w->minimumWidth());

    // The store dialog and the report file dialog, each closed with its Cancel button.
    w->actNewGuid->trigger();
    for (QAction* command : {w->actStore, w->mnuTextFile}) {
        bool shown = false;
        WhenModal([&](QWidget* dialog) {
            shown = true;
            EXPECT_TRUE(InsideTheScreen(dialog));
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        command->trigger();
        EXPECT_TRUE(shown) << command->objectName().toStdString();
    }
    ClearModalHook();

    // Where the windows were closed is kept: inside the screen from now on.
    w->close();
    w.reset();
    TGuidDataFile file(tbfile::RealFiles(), store.toLocal8Bit().constData());
    for (const char* key : {"~WP_MW_", "~WP_DS_", "~WP_DRF"}) {
        TWinPos pos;
        ASSERT_EQ(file.ReadWinPos(key, pos), 36) << key;
        EXPECT_LT(pos.left, 5000) << key;
        EXPECT_LT(pos.width, 5000) << key;
    }
}

} // namespace
