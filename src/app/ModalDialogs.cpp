#include "app/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace {
std::function<void(QDialog*)> g_nextHook;
std::function<void(QDialog*)> g_unanswered;
} // namespace

int RunModal(QDialog* dialog)
{
    if (auto hook = std::exchange(g_nextHook, nullptr)) {
        // Posted now, delivered by the dialog's own event loop: exec() shows the
        // dialog before it starts taking events.
        QPointer<QDialog> guarded(dialog);
        QMetaObject::invokeMethod(
            dialog,
            [guarded, hook] {
                if (guarded)
                    hook(guarded);
            },
            Qt::QueuedConnection);
    } else if (g_unanswered) {
        g_unanswered(dialog);
        return QDialog::Rejected;
    }
    // Focus goes back to the window that had it, also where no window manager
    // hands it on when a dialog or message box closes.
    QPointer<QWidget> active = QApplication::activeWindow();
    if (!active && dialog->parentWidget())
        active = dialog->parentWidget()->window();
    const int result = dialog->exec();
    if (active && active->isVisible())
        active->activateWindow();
    return result;
}

void SetNextModalHook(std::function<void(QDialog*)> hook)
{
    g_nextHook = std::move(hook);
}

void ClearModalHook()
{
    g_nextHook = nullptr;
}

void SetUnansweredModalHandler(std::function<void(QDialog*)> handler)
{
    g_unanswered = std::move(handler);
}

void RejectModalDialogs()
{
    // Each reject returns control to the dialog below only once this handler
    // is done, so the open ones are walked by the modal stack, a bounded number
    // of times in case one refuses to end.
    for (int guard = 0; guard < 16; ++guard) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            break;
        dialog->reject();
    }
}
