#include "app/ExceptionDisplay.h"

#include "datafile/YdfException.h"

#include <QMessageBox>
#include <exception>

void ShowException(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tallybox"),
                    message.isEmpty() ? QStringLiteral("An unexpected error occurred.") : message,
                    QMessageBox::Ok, parent);
    box.exec();
}

QString DataFileFailureText(const CYdfException& e)
{
    const QString reason = QString::fromLocal8Bit(e.Text());
    const QString file = QString::fromLocal8Bit(e.FileName());
    return file.isEmpty() ? reason : QStringLiteral("%1\n\n%2").arg(file, reason);
}

void ShowCurrentException(QWidget* parent)
{
    try {
        throw;
    } catch (const CYdfException& e) {
        ShowException(parent, DataFileFailureText(e));
    } catch (const std::exception& e) {
        ShowException(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(parent, QString());
    }
}
