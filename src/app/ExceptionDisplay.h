#pragma once
#include <QString>

class QWidget;
class CYdfException;

// The application's standard exception display: a message box that names the
// failure; the program goes on afterwards.
void ShowException(QWidget* parent, const QString& message);

// Shows the exception currently being handled (call from inside a catch block).
void ShowCurrentException(QWidget* parent);

// "file\n\nreason" for a failure of the store file (the reason alone when the
// failure names no file).
QString DataFileFailureText(const CYdfException& e);
