#pragma once
// Answers the message box that a command opens, and tells what it showed.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

struct SeenBox {
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Runs `action`, answering the first message box it opens with its first button.
inline std::shared_ptr<SeenBox> AnswerMessageBox(const std::function<void()>& action)
{
    auto seen = std::make_shared<SeenBox>();
    QTimer::singleShot(0, [seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            seen->shown = true;
            seen->caption = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = static_cast<int>(box->buttons().size());
            box->buttons().first()->click();
        }
    });
    action();
    QApplication::processEvents();
    return seen;
}

