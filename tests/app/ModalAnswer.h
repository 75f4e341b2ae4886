#pragma once
// Acts on the next modal dialog once it is shown, from inside its own event loop.
#include "app/ModalDialogs.h"

#include <QDialog>
#include <functional>

inline void WhenModal(std::function<void(QWidget*)> act)
{
    SetNextModalHook([act](QDialog* dialog) { act(dialog); });
}
