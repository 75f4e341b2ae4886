// Printing the report into a file: a file that cannot be written is reported,
// and the print dialog offers only what the report honours.
#include "platform/file/FileLayer.h"
#include "app/CheckedPrintFile.h"
#include "app/Guidprinter.h"
#include "SmallDisk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A few pages of text, as a report has.
bool DrawPages(QPrinter* printer)
{
    QPainter p;
    if (!p.begin(printer))
        return false;
    for (int page = 0; page < 3; ++page) {
        // The new page comes only before the second and third pages, so the printer gets exactly
        // three pages and no blank one at the end.
        if (page > 0)
            printer->newPage();
        for (int line = 0; line < 40; ++line)
            p.drawText(50, 50 + line * 20, QStringLiteral("%1 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9").arg(line));
    }
    // The result is what end() returns, so a painter that cannot finish writing the output makes
    // the whole print fail.
    return p.end();
}

bool PrintTo(const QString& path, QString& failure)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    const bool ok = PrintThroughCheckedFile(tbfile::RealFiles(), printer, DrawPages, failure);
    // Whatever the checked print does with the printer, it must leave the output file name as the
    // caller set it, on success and on failure alike.
    EXPECT_EQ(printer.outputFileName(), path);
    return ok;
}

TEST(PrintOutput, AWritableFileGetsTheWholeDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QString failure;
    ASSERT_TRUE(PrintTo(path, failure)) << failure.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // A whole PDF starts with its header and ends with the end-of-file marker, so a cut file fails
    // the second check.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    // Only the report is in the folder, so no temporary or side file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("report.pdf")}));
}

TEST(PrintOutput, AFullDeviceIsReported)
{
    QString failure;
    // /dev/full opens but fails every write for lack of space, so the failure must be caught from
    // the writes themselves.
    EXPECT_FALSE(PrintTo(QStringLiteral("/dev/full"), failure));
    EXPECT_FALSE(failure.isEmpty());
}

// A small file system with no room left: the failure is reported and no cut
// file is left where the report was to go.
TEST(PrintOutput, AFullFileSystemIsReportedAndLeavesNoCutFile)
{
    const SmallDisk disk("16k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString mount = QString::fromStdString(disk.Path());
    {
        QFile filler(mount + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        // Fills the file system a kilobyte at a time until a write falls short; unbuffered so each
        // block reaches the disk at once.
        while (filler.write(block) == block.size()) {
        }
    }
    // Frees 2048 bytes again, so the report file can be created and begun before the space runs
    // out.
    QFile::resize(mount + QStringLiteral("/filler"), QFileInfo(mount + QStringLiteral("/filler")).size() - 2048);
    const QString path = mount + QStringLiteral("/report.pdf");
    QString failure;
    const bool printed = PrintTo(path, failure);
    // Checked after printing has returned, so the failed print must itself have removed what it
    // began writing.
    const bool left = QFile::exists(path);
    EXPECT_FALSE(printed);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(left);
}

TEST(PrintOutput, DialogOffersNoRangeCollationOrReverse)
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    SetUpReportPrintDialog(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The range, collation, reverse and copies controls sit in the options part, which opens only
    // through its button.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text().contains(QStringLiteral("Options")))
            button->click(); // the part that holds them
    // Lets the opened part lay itself out before visibility is read.
    QApplication::processEvents();
    for (const char* name : {"gbPrintRange", "printRange", "collate", "reverse"}) {
        auto* control = dialog.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isVisibleTo(&dialog)) << name;
    }
    auto* copies = dialog.findChild<QWidget*>(QStringLiteral("copies"));
    ASSERT_NE(copies, nullptr);
    EXPECT_TRUE(copies->isVisibleTo(&dialog));
    dialog.reject();
}

} // namespace
