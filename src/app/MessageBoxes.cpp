#include "app/MessageBoxes.h"

#include "app/ModalDialogs.h"

#include <deque>

namespace {

std::deque<QMessageBox::StandardButton> g_answers;
int g_count = 0;
MessageBoxes::Shown g_last;
bool g_dismissing = false;

} // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons)
{
    ++g_count;
    g_last = {caption, text, icon, buttons};
    if (g_dismissing)
        return QMessageBox::NoButton;
    if (!g_answers.empty()) {
        const QMessageBox::StandardButton answer = g_answers.front();
        g_answers.pop_front();
        return answer;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    const int result = RunModal(&box);
    // A box ended by a reject (a request to end the program) answers nothing.
    return buttons.testFlag(QMessageBox::StandardButton(result)) ? QMessageBox::StandardButton(result)
                                                                  : QMessageBox::NoButton;
}

namespace MessageBoxes {

void SetNextAnswer(QMessageBox::StandardButton answer)
{
    g_answers.push_back(answer);
}

void ClearAnswers()
{
    g_answers.clear();
}

int ShownCount()
{
    return g_count;
}

Shown LastShown()
{
    return g_last;
}

void SetDismissing(bool on)
{
    g_dismissing = on;
    if (on)
        RejectModalDialogs();
}

} // namespace MessageBoxes
