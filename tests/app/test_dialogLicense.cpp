/*
 * Tests of the license dialog's text and layout, each run against a license file in a fresh
 * temporary folder. SetUp points the global ExePath at that folder, and WriteLicense replaces the
 * file there. Shown builds a new dialog and returns its memo text right after construction, so
 * each Shown call sees whatever was written last. Other tests cover a missing, unreadable or
 * oversized file, and check that OK stays in the lower right corner as the dialog grows.
 */
#include "app/ExePaths.h"
#include "app/dialogLicense.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LicenseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Paths are built as ExePath plus the bare file name, so the prefix keeps its trailing
        // slash: /tmp/abc becomes /tmp/abc/.
        ExePath = dir.path() + QLatin1Char('/');
    }
    void WriteLicense(const QByteArray& bytes)
    {
        // WriteOnly truncates, so each call replaces the previous case's contents whole; the file
        // closes when it leaves scope, before Shown reads it.
        QFile file(ExePath + QStringLiteral("Tallybox_license.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString Shown()
    {
        TdlgLicense dialog;
        return dialog.mmoLicense->toPlainText();
    }
    QTemporaryDir dir;
};

TEST_F(LicenseDialogTest, MissingFileGivesEmptyText)
{
    EXPECT_EQ(Shown(), QString());
}

TEST_F(LicenseDialogTest, FileContentsAsShown)
{
    QByteArray binary;
    // 1 + (i * 37) % 255 runs over 1..255; for example i = 7 gives 1 + 259 % 255 = 5, so no zero
    // byte can cut this data short.
    for (int i = 0; i < 4096; ++i)
        binary.append(char(1 + (i * 37) % 255)); // every byte but zero, invalid UTF-8 included
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"empty", QByteArray(), QString()},
        {"last line without break", "MIT License\nlast line.", QStringLiteral("MIT License\nlast line.")},
        {"zero byte ends the text", QByteArray("before\0after", 12), QStringLiteral("before")},
        {"UTF-8 text", "Copyright \xC2\xA9 Brindlecot", QStringLiteral("Copyright \u00A9 Brindlecot")},
    };
    for (const auto& c : cases) {
        WriteLicense(c.bytes);
        EXPECT_EQ(Shown(), c.expected) << c.name;
    }
    // Bytes that are no text at all still open the dialog with something shown.
    WriteLicense(binary);
    EXPECT_GT(Shown().size(), 1000);
}

TEST_F(LicenseDialogTest, LargeFileIsShownUpToTheLimit)
{
    QByteArray line(79, 'x');
    line.append('\n');
    // kMaxLicenseBytes / 80 + 1000 lines of 80 bytes pass the limit by about 80,000 bytes, so the
    // limit, not the end of the file, sets the length.
    WriteLicense(line.repeated(int(TdlgLicense::kMaxLicenseBytes / line.size()) + 1000));
    const QString shown = Shown();
    EXPECT_EQ(shown.size(), TdlgLicense::kMaxLicenseBytes);
}

TEST_F(LicenseDialogTest, UnreadableFileGivesEmptyText)
{
    WriteLicense("secret");
    QFile::setPermissions(ExePath + QStringLiteral("Tallybox_license.txt"), QFileDevice::Permissions());
    QFile probe(ExePath + QStringLiteral("Tallybox_license.txt"));
    // If the file can still be read, nothing can be learned about an unreadable file, so the test
    // is skipped.
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_EQ(Shown(), QString());
}

TEST_F(LicenseDialogTest, OkClosesAndResizingKeepsOkInTheCorner)
{
    WriteLicense("text");
    TdlgLicense dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (QSize size : {QSize(500, 400), QSize(900, 700)}) {
        dialog.resize(size);
        QCoreApplication::processEvents();
        const QRect ok(dialog.btnOk->mapTo(&dialog, QPoint(0, 0)), dialog.btnOk->size());
        EXPECT_GT(ok.right(), dialog.width() - 40) << size.width();
        EXPECT_GT(ok.bottom(), dialog.height() - 60) << size.height();
        EXPECT_GT(dialog.mmoLicense->width(), dialog.width() - 20);
        EXPECT_LT(dialog.mmoLicense->geometry().bottom(), ok.top());
    }
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
