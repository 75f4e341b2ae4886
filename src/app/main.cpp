// Program entry: one instance per user. A later start brings the running
// instance's window to the front and ends without showing anything.
#include "app/ExceptionDisplay.h"
#include "app/Utils.h"
#include "app/formMain.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSessionManager>

int main(int argc, char** argv)
{
    InstanceLock lock; // held until the process ends
    if (!lock.Acquire()) {
        QCoreApplication app(argc, argv);
        const int handle = ReadInstanceHandle();
        if (IsWindow(handle))
            SetForegroundWindow(handle);
        return 0;
    }

    QApplication app(argc, argv);
    // A request to end (SIGTERM, SIGINT, SIGHUP) is taken up once the window
    // exists: the pipe keeps it until then.
    QuitSignals quitSignals;
    try {
        InstanceServer server;
        server.Listen();
        TfrmMain frmMain;
        // Every normal end saves the stored GUIDs: the window's own close (Exit,
        // close box, Alt+F4), the end of the desktop session and quit signals.
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, &frmMain, [&frmMain] {
            frmMain.CloseOnRequest();
            QCoreApplication::quit();
        });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &frmMain,
                         [&frmMain](QSessionManager&) { frmMain.CloseOnRequest(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &frmMain, [&frmMain] { frmMain.FormClose(); });
        frmMain.show();
        app.exec();
    } catch (...) {
        ShowCurrentException(nullptr);
    }
    return 0;
}
