#pragma once
#include <QString>

class CYdfException;
class QWidget;

// The application's standard exception display: a message box that names the
// failure; the program goes on afterwards.
void ShowException(QWidget* parent, const QString& message);

// Shows the exception currently being handled (call from inside a catch block).
// A data file failure names the file and the reason.
void ShowCurrentException(QWidget* parent);

// "file, blank line, reason" for a data file failure; path overrides the file
// name the exception carries (which is cut to 127 characters).
QString DataFileFailureText(const CYdfException& e, const QString& path);
