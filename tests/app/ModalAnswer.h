#pragma once
// Acts on the next modal dialog once it is shown, from inside its own event
// loop. A hook that stops at a failed assertion cancels its dialog on the way
// out, so that the test goes on rather than waiting on the dialog.
#include "app/ModalDialogs.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

namespace modalanswer {

template <class Act>
void Drive(QDialog* dialog, const Act& act)
{
    QPointer<QDialog> shown(dialog);
    act();
    if (shown && shown->isVisible() && ::testing::Test::HasFatalFailure())
        shown->reject();
}

} // namespace modalanswer

inline void WhenModal(std::function<void(QWidget*)> act)
{
    SetNextModalHook([act](QDialog* dialog) { modalanswer::Drive(dialog, [&] { act(dialog); }); });
}

// The same for a dialog of a known class: another one fails the test and is cancelled.
template <class Dialog>
void WhenModal(std::function<void(Dialog*)> act)
{
    SetNextModalHook([act](QDialog* modal) {
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "the dialog that came is a " << modal->metaObject()->className() << ", not a "
                          << Dialog::staticMetaObject.className();
            modal->reject();
            return;
        }
        modalanswer::Drive(modal, [&] { act(dialog); });
    });
}
