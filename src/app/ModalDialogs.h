#pragma once
// Every modal dialog of the program runs through RunModal. Tests drive one by
// setting a hook before the action that opens it: the hook is called once the
// dialog is shown and modal, from inside its own event loop, so it can type,
// click and close as a user would. No timers, nothing polled.
#include <functional>

class QDialog;

// Shows `dialog` modally and returns its result (QDialog::exec).
int RunModal(QDialog* dialog);

// The next RunModal calls `hook` with its dialog once that dialog is up. One
// hook, used once; a later call replaces a hook not yet used.
void SetNextModalHook(std::function<void(QDialog*)> hook);
// Drops a hook that no dialog has used.
void ClearModalHook();

// For test programs: a RunModal call that finds no hook calls `handler` with
// its dialog in place of showing it, and returns QDialog::Rejected, as if the
// dialog was cancelled; message boxes then answer NoButton. Nothing waits on a
// dialog that nobody answers. Unset, as in the program, dialogs are shown.
void SetUnansweredModalHandler(std::function<void(QDialog*)> handler);

// Ends every modal dialog that is open, innermost first, as if cancelled.
void RejectModalDialogs();
