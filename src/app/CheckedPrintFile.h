#pragma once
// Printing into a file (PDF) so that a failed write is noticed. Qt's PDF
// engine does not report write errors: a full disk leaves a cut-short file
// and a printer that claims success. So the job goes to a temporary file
// first, is checked to be complete, and is then written to the chosen file
// with every write checked.
#include <QString>
#include <functional>

class QPrinter;
namespace tbfile {
class FileLayer;
}

// Runs `print` on `printer`, whose output file name is the user's choice;
// the chosen file is written through `files`.
// Returns true when the whole document reached that file; otherwise false
// with `failure` saying why. The printer's output file name is restored.
bool PrintThroughCheckedFile(tbfile::FileLayer& files, QPrinter& printer, const std::function<bool(QPrinter*)>& print, QString& failure);
