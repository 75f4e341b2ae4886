#pragma once
#include "store/StoredEntry.h"

class QFont;
class QPrintDialog;
class QPrinter;
class QWidget;
namespace tbfile {
class FileLayer;
}

// The printed report of the stored list: a title with the page number, column
// headings with a rule under them, then one row per entry (ID, GUID,
// description) in a fixed-pitch font, as many pages as the entries need.

// Draws the report of `entries` (in list order) on `printer`, which is used as
// it is set up (no dialog). Returns false when the printer could not start or
// finish the job.
bool PrintStoredGuids(const tbstore::StoredEntries& entries, QPrinter* printer);

// The menu command: asks for the printer and the number of copies in the print
// dialog, then prints. Cancel prints nothing; a printer failure is shown in the
// application's exception display.
void PrintStoredGuidsWithDialog(tbfile::FileLayer& files, QWidget* owner, const tbstore::StoredEntries& entries);

// Sets up the print dialog for the report: printer, copies and printing to a
// file; no page range, collation or reverse order, which the report ignores.
void SetUpReportPrintDialog(QPrintDialog& dialog);

// "courier new" at 10 points, or the closest fixed-pitch font the system has.
QFont ReportPrinterFont();
