#include "app/Guidprinter.h"

#include "app/CheckedPrintFile.h"
#include "app/DesignFonts.h"
#include "app/ExceptionDisplay.h"
#include "app/ModalDialogs.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

QFont ReportPrinterFont()
{
    QFont font = DesignFixedFont(QStringLiteral("courier new"));
    font.setPointSize(10);
    if (QFontInfo(font).fixedPitch())
        return font;
    // The family is unknown here and the match fell on a font that is not of
    // fixed pitch: take the system's own fixed-pitch font instead, at the same
    // size, or else the first family the font database knows as fixed pitch
    // (the columns are laid out for one).
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    if (QFontInfo(fixed).fixedPitch())
        return fixed;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont known(family);
        known.setPointSize(10);
        if (QFontInfo(known).fixedPitch())
            return known;
    }
    return fixed;
}

namespace {

// Text is placed by the top of its line, the baseline lies `ascent` below.
// Drawn as the text holds it, one character after the other: a tab takes one
// character's place, where the painter would move on to its next tab stop.
void TextOut(QPainter& p, int x, int y, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
    p.drawText(x, y + p.fontMetrics().ascent(), shown);
}

// One copy of the report: the pages of every item, in list order.
bool PrintPages(QPainter& p, QPrinter* printer, const tbstore::StoredEntries& entries, bool firstPageStarted)
{
    const QFontMetrics fm = p.fontMetrics();
    const int H = fm.height();
    const int count = int(entries.size());
    const auto text = [&entries](int i, int column) {
        const tbstore::StoredEntry& e = entries[std::size_t(i)];
        return QString::fromStdString(column == 0 ? e.id : column == 1 ? e.guid : e.description);
    };
    const int dpiX = printer->logicalDpiX();
    const int dpiY = printer->logicalDpiY();
    const QRect area = printer->pageRect(QPrinter::DevicePixel).toRect();
    const int W = area.width();
    const int P = area.height();
    const int L = dpiX / 3;
    const int T = dpiY / 3;
    const int G = dpiX / 8;

    // Each column as wide as its widest text: an ID from 1000 on is wider
    // than the first entry's three digits and must not run into its GUID.
    int widestId = 0;
    int widestGuid = 0;
    for (int i = 0; i < count; ++i) {
        widestId = std::max(widestId, fm.horizontalAdvance(text(i, 0)));
        widestGuid = std::max(widestGuid, fm.horizontalAdvance(text(i, 1)));
    }
    int XG = L;
    int XD = L;
    if (count > 0) {
        XG = L + widestId + G;
        XD = XG + widestGuid + G;
    }

    int i = 0;
    int page = 0;
    while (i < count) {
        ++page;
        if (page > 1 || !firstPageStarted) {
            if (!printer->newPage())
                return false;
        }
        int y = T;
        TextOut(p, L, y, QStringLiteral("Tallybox Report - Page %1").arg(page));
        y += H;
        TextOut(p, L, y, QStringLiteral("ID"));
        TextOut(p, XG, y, QStringLiteral("GUID"));
        TextOut(p, XD, y, QStringLiteral("Description"));
        y += H;
        p.drawLine(L, y, W - L, y);
        y += 2 * H;
        while (i < count && y < P - T) {
            TextOut(p, L, y, text(i, 0));
            TextOut(p, XG, y, text(i, 1));
            const QString description = text(i, 2);
            int x = XD;
            // The description has to end a left margin short of the rule's end.
            if (fm.horizontalAdvance(description) + L + XD > W - L) {
                x = L + dpiX / 4;
                y += H;
            }
            TextOut(p, x, y, description);
            ++i;
            y += H;
        }
    }
    return true;
}

} // namespace

namespace {

// Keeps a control of the print dialog hidden: the dialog shows some of its
// controls again whenever it updates them.
class KeepHidden : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::hide, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void SetUpReportPrintDialog(QPrintDialog& dialog)
{
    // The report is always printed whole, in its own order: no page range,
    // selection, current page, page set, collation or reverse order to choose.
    // Printing to a file stays available.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The option flags leave the range group and the order boxes in the
    // dialog's Options part (Qt's names for them).
    auto* keeper = new KeepHidden(&dialog);
    for (const char* name : {"gbPrintRange", "collate", "reverse"}) {
        if (auto* control = dialog.findChild<QWidget*>(QLatin1String(name))) {
            control->hide();
            control->installEventFilter(keeper);
        }
    }
}

bool PrintStoredGuids(const tbstore::StoredEntries& entries, QPrinter* printer)
{
    if (!printer)
        return false;

    // Printers that cannot make copies themselves (a PDF file, for one) are
    // given the whole report once per copy; the others get it once and make
    // the copies chosen in the dialog.
    int copies = 1;
    if (!printer->supportsMultipleCopies())
        copies = qMax(1, printer->copyCount());

    QPainter p;
    if (!p.begin(printer))
        return false;
    p.setFont(ReportPrinterFont());

    bool ok = true;
    const bool empty = entries.empty();
    for (int copy = 0; ok && !empty && copy < copies; ++copy)
        ok = PrintPages(p, printer, entries, copy == 0);
    if (!p.end())
        ok = false;
    return ok && printer->printerState() != QPrinter::Error;
}

void PrintStoredGuidsWithDialog(tbfile::FileLayer& files, QWidget* owner, const tbstore::StoredEntries& entries)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, owner);
    SetUpReportPrintDialog(dialog);
    if (RunModal(&dialog) != QDialog::Accepted)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QString failure;
        if (!PrintThroughCheckedFile(files, printer, [&entries](QPrinter* p) { return PrintStoredGuids(entries, p); },
                                     failure))
            ShowException(owner, QStringLiteral("The report could not be written to %1.\n\n%2")
                                     .arg(printer.outputFileName(), failure));
        return;
    }
    if (!PrintStoredGuids(entries, &printer))
        ShowException(owner, QStringLiteral("The report could not be printed on %1.").arg(printer.printerName()));
}
