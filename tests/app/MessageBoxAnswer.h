#pragma once
// Answers the message box that a command opens, and tells what it showed.
#include "app/MessageBoxes.h"

#include <functional>
#include <memory>

struct SeenBox {
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
};

// Runs `action`, answering a message box it opens with `answer` (set before it
// acts); the answer is dropped when no box came.
inline std::shared_ptr<SeenBox> AnswerMessageBox(const std::function<void()>& action,
                                                 QMessageBox::StandardButton answer = QMessageBox::Ok)
{
    auto seen = std::make_shared<SeenBox>();
    const int before = MessageBoxes::ShownCount();
    MessageBoxes::SetNextAnswer(answer);
    action();
    MessageBoxes::ClearAnswers();
    if (MessageBoxes::ShownCount() > before) {
        const MessageBoxes::Shown box = MessageBoxes::LastShown();
        seen->shown = true;
        seen->caption = box.caption;
        seen->text = box.text;
        seen->icon = box.icon;
        for (int bits = int(box.buttons); bits; bits &= bits - 1)
            ++seen->buttons;
    }
    return seen;
}
