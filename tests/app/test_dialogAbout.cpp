#include "app/ExePaths.h"
#include "app/dialogAbout.h"
#include "app/dialogLicense.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Runs a step once the next modal window is up.
void WhenModal(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            WhenModal(step);
            return;
        }
        step(modal);
    });
}

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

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
    WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    box.exec();
    EXPECT_FALSE(box.isVisible());
}

TEST(AboutBoxTest, FocusReturnsToOkAfterTheLicence)
{
    ExePath = QStringLiteral(TALLYBOX_BIN_DIR "/");
    TdlgAbout box;
    QString licence;
    WhenModal([&](QWidget*) {
        box.btnLicense->setFocus();
        ASSERT_EQ(box.focusWidget(), box.btnLicense);
        WhenModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<TdlgLicense*>(shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog, dlgLicense);
            licence = dialog->mmoLicense->toPlainText();
            QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
            WhenModal([&](QWidget* modal) {
                EXPECT_EQ(modal, &box);
                EXPECT_EQ(dlgLicense, nullptr);
                EXPECT_EQ(box.focusWidget(), box.btnOk);
                box.btnOk->click();
            });
        });
        QTest::mouseClick(box.btnLicense, Qt::LeftButton);
    });
    box.exec();
    EXPECT_TRUE(licence.startsWith(QStringLiteral("MIT License")));
    EXPECT_TRUE(licence.contains(QStringLiteral("Brindlecot Software")));
}

TEST(AboutBoxTest, LinkOpensTheMakersSite)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TdlgAbout box;
    box.show();
    QTest::mouseClick(box.lblDotCom, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QString::fromLatin1(kMakerWebAddress)));
}

TEST(AboutBoxTest, NoBrowserGivesAMessageAndTheBoxStays)
{
    // The offscreen platform has no browser to start.
    TdlgAbout box;
    box.show();
    QString title, text;
    WhenModal([&](QWidget* modal) {
        auto* message = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(message, nullptr);
        title = message->windowTitle();
        text = message->text();
        message->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(box.lblDotCom, Qt::LeftButton);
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
    ShowAboutBox(nullptr);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(dlgAbout, nullptr);
}

} // namespace

#include "test_dialogAbout.moc"
