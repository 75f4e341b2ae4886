// The printed report, printed to a PDF file and read back as text.
#include "app/Guidprinter.h"
#include "app/ModalDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString Guid(int n)
{
    return QStringLiteral("0A1B2C3D-4E5F-6071-8293-%1").arg(n, 12, 10, QLatin1Char('0'));
}

void AddEntry(QTreeWidget& list, const QString& id, const QString& guid, const QString& description)
{
    auto* item = new QTreeWidgetItem(&list);
    item->setText(0, id);
    item->setText(1, guid);
    item->setText(2, description);
}

void Fill(QTreeWidget& list, int count)
{
    for (int n = 1; n <= count; ++n)
        AddEntry(list, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), Guid(n),
                 QStringLiteral("Entry %1").arg(n));
}

class PrintedReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumnCount(3);
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("report.pdf"));
    }

    // Prints the list to the PDF file and returns its pages as text laid out
    // as on paper.
    QStringList Print(int copies = 1)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(copies);
        EXPECT_TRUE(PrintStoredGuids(&list, &printer));
        return ReadBack();
    }

    QStringList ReadBack()
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    static QStringList Lines(const QString& page)
    {
        QStringList lines;
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
        return lines;
    }

    static QStringList Words(const QString& line)
    {
        return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString pdf;
    QTreeWidget list;
};

TEST(ReportPrinterFont, IsFixedPitchAtTenPoints)
{
    const QFont font = ReportPrinterFont();
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    EXPECT_EQ(font.pointSize(), 10);
}

TEST_F(PrintedReport, FewEntriesMakeOnePage)
{
    AddEntry(list, "001", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "Test");
    AddEntry(list, "002", Guid(2), "Second one");
    AddEntry(list, "010", Guid(10), "");

    const QStringList pages = Print();
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = Lines(pages[0]);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].trimmed(), "Tallybox Report - Page 1");
    EXPECT_EQ(Words(lines[1]), QStringList({"ID", "GUID", "Description"}));
    EXPECT_EQ(Words(lines[2]), QStringList({"001", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "Test"}));
    EXPECT_EQ(Words(lines[3]), QStringList({"002", Guid(2), "Second", "one"}));
    EXPECT_EQ(Words(lines[4]), QStringList({"010", Guid(10)}));
    // The three columns line up under their headings.
    EXPECT_EQ(lines[2].indexOf("0A1B"), lines[1].indexOf("GUID"));
    EXPECT_EQ(lines[2].indexOf("Test"), lines[1].indexOf("Description"));
    EXPECT_EQ(lines[3].indexOf("Second"), lines[1].indexOf("Description"));
}

TEST_F(PrintedReport, EveryPageRepeatsTitleAndHeadingsAndNoEntryIsLostOrRepeated)
{
    // Find how many rows one page holds, then print enough for three pages.
    const int perPage = [&] {
        list.clear();
        Fill(list, 300);
        const QStringList pages = Print();
        EXPECT_GE(pages.size(), 2);
        return Lines(pages[0]).size() - 2;
    }();
    ASSERT_GT(perPage, 10);
    list.clear();
    Fill(list, 2 * perPage + perPage / 2);

    const QStringList pages = Print();
    ASSERT_EQ(pages.size(), 3);
    QStringList ids;
    for (int n = 0; n < pages.size(); ++n) {
        const QStringList lines = Lines(pages[n]);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Tallybox Report - Page %1").arg(n + 1));
        EXPECT_EQ(Words(lines[1]), QStringList({"ID", "GUID", "Description"}));
        for (int l = 2; l < lines.size(); ++l)
            ids << Words(lines[l]).value(0);
    }
    QStringList expected;
    for (int n = 1; n <= list.topLevelItemCount(); ++n)
        expected << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(ids, expected);
}

TEST_F(PrintedReport, TooWideDescriptionGoesOnItsOwnLine)
{
    const QString longText(47, QLatin1Char('W'));
    AddEntry(list, "001", Guid(1), longText);
    AddEntry(list, "002", Guid(2), "Short");

    const QStringList lines = Lines(Print().value(0));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(Words(lines[2]), QStringList({"001", Guid(1)}));
    EXPECT_EQ(lines[3].trimmed(), longText);
    // Indented a little past the ID column, well left of the description column.
    EXPECT_GT(lines[3].indexOf(longText), lines[2].indexOf("001"));
    EXPECT_LT(lines[3].indexOf(longText), lines[1].indexOf("GUID"));
    EXPECT_EQ(Words(lines[4]), QStringList({"002", Guid(2), "Short"}));
}

TEST_F(PrintedReport, EmptyListPrintsNoRows)
{
    const QStringList pages = Print();
    ASSERT_LE(pages.size(), 1);
    EXPECT_TRUE(Lines(pages.value(0)).isEmpty());
}

TEST_F(PrintedReport, EveryCopyChosenIsPrinted)
{
    Fill(list, 2);
    const QStringList pages = Print(2);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(Lines(pages[0]), Lines(pages[1]));
    EXPECT_EQ(Lines(pages[1])[0].trimmed(), "Tallybox Report - Page 1");
}

// Runs `handle` on the print dialog once it is open.
void WhenPrintDialogOpens(std::function<void(QPrintDialog*)> handle)
{
    SetNextModalHook([handle](QDialog* dialog) {
        auto* print = qobject_cast<QPrintDialog*>(dialog);
        ASSERT_NE(print, nullptr);
        handle(print);
    });
}

TEST_F(PrintedReport, MenuCommandPrintsWhatThePrintDialogChose)
{
    Fill(list, 2);
    QWidget owner;

    WhenPrintDialogOpens([](QPrintDialog* dialog) { dialog->reject(); });
    PrintStoredGuidsWithDialog(&owner, &list);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    WhenPrintDialogOpens([this](QPrintDialog* dialog) {
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_TRUE(file && copies);
        file->setText(pdf);
        copies->setValue(2);
        dialog->accept();
    });
    PrintStoredGuidsWithDialog(&owner, &list);
    const QStringList pages = ReadBack();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(Lines(pages[0]), Lines(pages[1]));
    EXPECT_EQ(Lines(pages[0]).size(), 4);
}

TEST_F(PrintedReport, UnwritableOutputIsAFailure)
{
    Fill(list, 1);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("missing/report.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    EXPECT_FALSE(PrintStoredGuids(&list, &printer));
}

} // namespace
