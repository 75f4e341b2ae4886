#pragma once
// Test helper: answers the message boxes a command opens.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <vector>

// Answers every message box that opens while it lives, noting what it showed.
class MessageBoxWatcher {
public:
    struct Shown {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxWatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box->isVisible()) {
                    shown.push_back({box->windowTitle(), box->text(), box->icon()});
                    box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
                }
            }
        });
        timer.start(10);
    }

    std::vector<Shown> shown;

private:
    QTimer timer;
};
