#pragma once
// Requests to end the program (SIGTERM, SIGINT, SIGHUP) are taken from the
// moment the application object exists. One that comes while the main window is
// still being created ends the message box open then (and keeps later ones from
// showing); once the window exists, it is closed as a user would close it, which
// runs the closing steps.
#include <QObject>

class QuitSignals;
class TfrmMain;

class QuitRequests : public QObject {
    Q_OBJECT
public:
    explicit QuitRequests(QuitSignals* source, QObject* parent = nullptr);

    // The main window, right after its creation. When a request came during the
    // creation, it is carried out now and the answer is false: the program ends.
    bool SetWindow(TfrmMain* window);

    bool Pending() const { return FPending; }

private:
    void OnQuitRequested();

    TfrmMain* FWindow = nullptr;
    bool FPending = false;
};
