#include "app/ExceptionDisplay.h"

#include <QMessageBox>
#include <exception>

void ShowException(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tallybox"),
                    message.isEmpty() ? QStringLiteral("An unexpected error occurred.") : message,
                    QMessageBox::Ok, parent);
    box.exec();
}

void ShowCurrentException(QWidget* parent)
{
    try {
        throw;
    } catch (const std::exception& e) {
        ShowException(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(parent, QString());
    }
}
