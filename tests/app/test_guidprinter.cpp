// The printed report, printed to a PDF file and read back as words with their
// positions on the page.
#include "platform/file/FileLayer.h"
#include "app/Guidprinter.h"
#include "ModalAnswer.h"

#include <QApplication>
#include <QFileInfo>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString Guid(int n)
{
    return QStringLiteral("0A1B2C3D-4E5F-6071-8293-%1").arg(n, 12, 10, QLatin1Char('0'));
}

void AddEntry(tbstore::StoredEntries& list, const QString& id, const QString& guid, const QString& description)
{
    list.push_back({id.toStdString(), guid.toStdString(), description.toStdString()});
}

void Fill(tbstore::StoredEntries& list, int count)
{
    for (int n = 1; n <= count; ++n)
        AddEntry(list, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), Guid(n),
                 QStringLiteral("Entry %1").arg(n));
}

// Text read back from the PDF with the position of every word (pdftotext
// -bbox, in points from the top left of the page), so that columns are
// compared where they were drawn, whatever fixed-pitch font was found.
struct Word {
    QString text;
    double x = 0;
    double y = 0;
    double xMax = 0; // where it ends
};
// The words of one row of text, left to right.
struct Line {
    double y = 0;
    QList<Word> words;
};
using Page = QList<Line>;

// Words whose tops lie within this of each other are on one row; columns drawn
// at one x start within this of each other.
constexpr double Tolerance = 0.5;

class PrintedReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("report.pdf"));
    }

    // Prints the list to the PDF file and returns its pages.
    QList<Page> Print(int copies = 1)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(copies);
        EXPECT_TRUE(PrintStoredGuids(list, &printer));
        return ReadBack();
    }

    QList<Page> ReadBack()
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
        QList<Page> pages;
        QXmlStreamReader xml(tool.readAllStandardOutput());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("page")) {
                pages.append(Page());
            } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
                Word word;
                word.x = xml.attributes().value(QLatin1String("xMin")).toDouble();
                word.xMax = xml.attributes().value(QLatin1String("xMax")).toDouble();
                word.y = xml.attributes().value(QLatin1String("yMin")).toDouble();
                word.text = xml.readElementText();
                Place(pages.last(), word);
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return pages;
    }

    // Rows top to bottom, words left to right.
    static void Place(Page& page, const Word& word)
    {
        auto row = std::find_if(page.begin(), page.end(),
                                [&](const Line& l) { return std::abs(l.y - word.y) < Tolerance; });
        if (row == page.end()) {
            Line line;
            line.y = word.y;
            auto at = std::find_if(page.begin(), page.end(), [&](const Line& l) { return l.y > word.y; });
            row = page.insert(at, line);
        }
        auto at = std::find_if(row->words.begin(), row->words.end(), [&](const Word& w) { return w.x > word.x; });
        row->words.insert(at, word);
    }

    static QStringList Words(const Line& line)
    {
        QStringList texts;
        for (const Word& w : line.words)
            texts << w.text;
        return texts;
    }
    static QString Text(const Line& line) { return Words(line).join(QLatin1Char(' ')); }
    static QStringList Texts(const Page& page)
    {
        QStringList texts;
        for (const Line& line : page)
            texts << Text(line);
        return texts;
    }
    // Where the first word starting with `start` begins; -1 when there is none.
    static double X(const Line& line, const QString& start)
    {
        for (const Word& w : line.words)
            if (w.text.startsWith(start))
                return w.x;
        return -1;
    }

    QTemporaryDir dir;
    QString pdf;
    tbstore::StoredEntries list;
};

TEST(ReportPrinterFont, IsFixedPitchAtTenPoints)
{
    const QFont font = ReportPrinterFont();
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    EXPECT_EQ(font.pointSize(), 10);
    // With fonts-liberation installed, the font with Courier New's metrics.
    if (QFile::exists(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"))) {
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Mono"));
    }
}

TEST_F(PrintedReport, FewEntriesMakeOnePage)
{
    AddEntry(list, "001", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "Test");
    AddEntry(list, "002", Guid(2), "Second one");
    AddEntry(list, "010", Guid(10), "");

    const QList<Page> pages = Print();
    ASSERT_EQ(pages.size(), 1);
    const Page lines = pages[0];
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(Text(lines[0]), "Tallybox Report - Page 1");
    EXPECT_EQ(Words(lines[1]), QStringList({"ID", "GUID", "Description"}));
    EXPECT_EQ(Words(lines[2]), QStringList({"001", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "Test"}));
    EXPECT_EQ(Words(lines[3]), QStringList({"002", Guid(2), "Second", "one"}));
    EXPECT_EQ(Words(lines[4]), QStringList({"010", Guid(10)}));
    // The three columns line up under their headings.
    EXPECT_NEAR(X(lines[2], "001"), X(lines[1], "ID"), Tolerance);
    EXPECT_NEAR(X(lines[2], "0A1B"), X(lines[1], "GUID"), Tolerance);
    EXPECT_NEAR(X(lines[2], "Test"), X(lines[1], "Description"), Tolerance);
    EXPECT_NEAR(X(lines[3], "Second"), X(lines[1], "Description"), Tolerance);
    EXPECT_GT(X(lines[1], "GUID"), X(lines[1], "ID"));
    EXPECT_GT(X(lines[1], "Description"), X(lines[2], "0A1B") + 20);
    // Title, headings one line lower, the first row four lines below the title,
    // the rows one line apart.
    const double H = lines[1].y - lines[0].y;
    EXPECT_GT(H, 0);
    EXPECT_NEAR(lines[2].y - lines[0].y, 4 * H, Tolerance);
    EXPECT_NEAR(lines[3].y - lines[2].y, H, Tolerance);
}

// IDs of four digits and more (from 1000 on, after the three-digit ones)
// keep their own column: every GUID starts the column gap (an eighth of an
// inch, 9 points) clear of the widest ID.
TEST_F(PrintedReport, LongerIdsThanTheFirstKeepClearOfTheGuids)
{
    AddEntry(list, "001", Guid(1), "first");
    AddEntry(list, "1000", Guid(1000), "four digits");
    AddEntry(list, "1234567", Guid(1234567), "seven");

    const Page lines = Print().value(0);
    ASSERT_EQ(lines.size(), 5);
    for (int l = 2; l < 5; ++l) {
        ASSERT_GE(lines[l].words.size(), 2) << Text(lines[l]).toStdString();
        EXPECT_EQ(lines[l].words[1].text, Guid(QString::fromStdString(list[std::size_t(l - 2)].id).toInt()))
            << Text(lines[l]).toStdString();
        EXPECT_NEAR(lines[l].words[1].x, X(lines[1], "GUID"), Tolerance);
        EXPECT_GE(lines[l].words[1].x - lines[l].words[0].xMax, 8.0) << Text(lines[l]).toStdString();
    }
}

TEST_F(PrintedReport, EveryPageRepeatsTitleAndHeadingsAndNoEntryIsLostOrRepeated)
{
    // Find how many rows one page holds, then print enough for three pages.
    const int perPage = [&] {
        list.clear();
        Fill(list, 300);
        const QList<Page> pages = Print();
        EXPECT_GE(pages.size(), 2);
        return int(pages.value(0).size()) - 2;
    }();
    ASSERT_GT(perPage, 10);
    list.clear();
    Fill(list, 2 * perPage + perPage / 2);

    const QList<Page> pages = Print();
    ASSERT_EQ(pages.size(), 3);
    QStringList ids;
    for (int n = 0; n < pages.size(); ++n) {
        const Page& lines = pages[n];
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(Text(lines[0]), QStringLiteral("Tallybox Report - Page %1").arg(n + 1));
        EXPECT_EQ(Words(lines[1]), QStringList({"ID", "GUID", "Description"}));
        for (int l = 2; l < lines.size(); ++l)
            ids << Words(lines[l]).value(0);
    }
    QStringList expected;
    for (int n = 1; n <= int(list.size()); ++n)
        expected << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(ids, expected);
}

TEST_F(PrintedReport, TooWideDescriptionGoesOnItsOwnLine)
{
    const QString longText(47, QLatin1Char('W'));
    AddEntry(list, "001", Guid(1), longText);
    AddEntry(list, "002", Guid(2), "Short");

    const Page lines = Print().value(0);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(Words(lines[2]), QStringList({"001", Guid(1)}));
    EXPECT_EQ(Text(lines[3]), longText);
    // Indented a little past the ID column, well left of the description column.
    EXPECT_GT(X(lines[3], longText), X(lines[2], "001"));
    EXPECT_LT(X(lines[3], longText), X(lines[1], "GUID"));
    EXPECT_EQ(Words(lines[4]), QStringList({"002", Guid(2), "Short"}));
    // The next row starts two lines below the first line of the long one.
    EXPECT_NEAR(lines[4].y - lines[2].y, 2 * (lines[3].y - lines[2].y), Tolerance);
}

TEST_F(PrintedReport, ATabTakesOneCharacterAsTheTextHoldsIt)
{
    AddEntry(list, "001", Guid(1), "ab\tcd");
    AddEntry(list, "002", Guid(2), "ab cd");
    const Page lines = Print().value(0);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_NEAR(X(lines[2], "cd"), X(lines[3], "cd"), Tolerance);
}

TEST_F(PrintedReport, EmptyListPrintsNoRows)
{
    const QList<Page> pages = Print();
    ASSERT_LE(pages.size(), 1);
    EXPECT_TRUE(pages.value(0).isEmpty());
}

TEST_F(PrintedReport, EveryCopyChosenIsPrinted)
{
    Fill(list, 2);
    const QList<Page> pages = Print(2);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(Texts(pages[0]), Texts(pages[1]));
    EXPECT_EQ(Texts(pages[1]).value(0), "Tallybox Report - Page 1");
}

TEST_F(PrintedReport, MenuCommandPrintsWhatThePrintDialogChose)
{
    Fill(list, 2);
    QWidget owner;

    WhenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->reject(); });
    PrintStoredGuidsWithDialog(tbfile::RealFiles(), &owner, list);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    WhenModal<QPrintDialog>([this](QPrintDialog* dialog) {
        EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_TRUE(file && copies);
        file->setText(pdf);
        copies->setValue(2);
        dialog->accept();
    });
    PrintStoredGuidsWithDialog(tbfile::RealFiles(), &owner, list);
    const QList<Page> pages = ReadBack();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(Texts(pages[0]), Texts(pages[1]));
    EXPECT_EQ(pages[0].size(), 4);
}

TEST_F(PrintedReport, UnwritableOutputIsAFailure)
{
    Fill(list, 1);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("missing/report.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    EXPECT_FALSE(PrintStoredGuids(list, &printer));
}

} // namespace
