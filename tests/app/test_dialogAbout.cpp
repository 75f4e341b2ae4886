/*
 * Tests the about box: its texts, its keys and focus, the link to the maker's site, the licence
 * dialog opened from it, and ShowAboutBox. Modal runs are driven by WhenModal hooks that act from
 * inside the dialog's event loop. The link is sent to a UrlCatcher, or, with no browser, to a
 * message box answered through MessageBoxes.
 */
#include "ModalAnswer.h"
#include "app/ExePaths.h"
#include "app/MessageBoxes.h"
#include "app/dialogAbout.h"
#include "app/dialogLicense.h"
#include "UrlCatcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>

namespace {

TEST(AboutBoxTest, ShowsVersionAndMaker)
{
    TdlgAbout box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Tallybox"));
    EXPECT_EQ(box.lblVersion->text(), QStringLiteral("Version 1.0.1.2"));
    EXPECT_EQ(box.lblBrindlecot->text(), QStringLiteral("Brindlecot Software"));
    EXPECT_TRUE(box.lblCopyright->text().contains(QStringLiteral("Brindlecot Software")));
    EXPECT_FALSE(box.imgLogo->pixmap().isNull());
    EXPECT_TRUE(box.btnOk->isDefault());
}

TEST(AboutBoxTest, EnterClosesTheBox)
{
    TdlgAbout box;
    // The hook must be set before RunModal, which returns only once Return has closed the box.
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    RunModal(&box);
    EXPECT_FALSE(box.isVisible());
}

TEST(AboutBoxTest, FocusReturnsToOkAfterTheLicence)
{
    // ExePath is set to the build's binary folder before the box is made, for the licence dialog
    // opened from it.
    ExePath = QStringLiteral(TALLYBOX_BIN_DIR "/");
    TdlgAbout box;
    QString licence;
    WhenModal([&](QWidget*) {
        box.btnLicense->setFocus();
        ASSERT_EQ(box.focusWidget(), box.btnLicense);
        // The licence hook is set before the click, because the click runs the licence's own modal
        // loop and returns only once it closes.
        WhenModal<TdlgLicense>([&](TdlgLicense* dialog) {
            EXPECT_EQ(dialog, dlgLicense);
            licence = dialog->mmoLicense->toPlainText();
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(box.btnLicense, Qt::LeftButton); // returns once the licence is closed
        // Once the licence has closed, the about box is modal again, the global licence pointer is
        // cleared, and focus is back on OK rather than on License.
        EXPECT_EQ(QApplication::activeModalWidget(), &box);
        EXPECT_EQ(dlgLicense, nullptr);
        EXPECT_EQ(box.focusWidget(), box.btnOk);
        box.btnOk->click();
    });
    RunModal(&box);
    EXPECT_TRUE(licence.startsWith(QStringLiteral("MIT License")));
    EXPECT_TRUE(licence.contains(QStringLiteral("Brindlecot Software")));
}

TEST(AboutBoxTest, LinkOpensTheMakersSite)
{
    UrlCatcher catcher;
    TdlgAbout box;
    box.show();
    QTest::mouseClick(box.lblDotCom, Qt::LeftButton);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QString::fromLatin1(kMakerWebAddress)));
}

TEST(AboutBoxTest, LinkIsReachedWithTabAndOpenedWithEnter)
{
    UrlCatcher catcher;
    // The catcher is registered for https so that Enter on the link reaches it instead of a
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TdlgAbout box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.btnOk->setFocus();
    QStringList reached; // OK, then License, then the link
    // Two Tabs from OK should reach License and then the link.
    for (int tab = 0; tab < 2; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached, QStringList({"btnLicense", "lblDotCom"}));
    QTest::keyClick(box.lblDotCom, Qt::Key_Return);
    // The handler is removed before the assertions, so that a failed ASSERT does not leave it
    // registered for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QString::fromLatin1(kMakerWebAddress)));
    // The box stays open, so Enter was taken by the link and did not press the default OK button.
    EXPECT_TRUE(box.isVisible()); // Enter opened the link, not the default button
}

TEST(AboutBoxTest, NoBrowserGivesAMessageAndTheBoxStays)
{
    // The offscreen platform has no browser to start.
    TdlgAbout box;
    box.show();
    const int before = MessageBoxes::ShownCount();
    // The answer is queued before the click, so that the error box closes without a test hook.
    MessageBoxes::SetNextAnswer(QMessageBox::Ok);
    QTest::mouseClick(box.lblDotCom, Qt::LeftButton);
    ASSERT_EQ(MessageBoxes::ShownCount(), before + 1);
    const QString title = MessageBoxes::LastShown().caption;
    const QString text = MessageBoxes::LastShown().text;
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(text, QStringLiteral("Unable to open browser."));
    EXPECT_TRUE(box.isVisible());
}

TEST(AboutBoxTest, ShowAboutBoxReleasesTheBox)
{
    TdlgAbout* seen = nullptr;
    WhenModal([&](QWidget* modal) {
        seen = dlgAbout;
        EXPECT_EQ(modal, dlgAbout);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    // ShowAboutBox makes the box in dlgAbout, runs it modally, and clears the pointer once it
    // closes.
    ShowAboutBox(nullptr);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(dlgAbout, nullptr);
}

} // namespace
