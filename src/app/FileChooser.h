#pragma once
// The file-open dialog of the program, with a seam for tests: a name set with
// SetNextFileName before the action is taken as the user's choice and no
// dialog is shown.
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Asks for a file name, starting in `folder`, with the name filters given (the
// first selected). The name chosen, or nothing when the user cancelled. A name
// need not exist: the dialog does not ask before a file is replaced.
std::optional<QString> ChooseFileName(QWidget* parent, const QString& folder, const QStringList& filters);

namespace FileChooser {

// The answer of the next ChooseFileName; an empty name cancels it. Used once.
void SetNextFileName(const QString& name);
// The folder the last ChooseFileName started in.
QString LastFolder();

} // namespace FileChooser
