#pragma once
#include <QString>

class QWidget;

// The application's standard exception display: a message box that names the
// failure; the program goes on afterwards.
void ShowException(QWidget* parent, const QString& message);

// The window's one wording of a failure: the text for the exception being
// handled (call from inside a catch block). A failure of the store file gives
// the file's path, a blank line and the reason (a refusal of the store's own
// rules is its one sentence, which names the file); a failure of help its
// text. Any other failure says its own words, after `storePath` and a blank
// line when the work it broke was on that store file.
QString CurrentExceptionText(const QString& storePath = QString());

// Shows the exception currently being handled (call from inside a catch block).
// A failure of the store file names the file and the reason.
void ShowCurrentException(QWidget* parent);
