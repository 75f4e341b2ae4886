#pragma once
#include <QString>

class QWidget;

// The application's standard exception display: a message box that names the
// failure; the program goes on afterwards.
void ShowException(QWidget* parent, const QString& message);

// Shows the exception currently being handled (call from inside a catch block).
void ShowCurrentException(QWidget* parent);
