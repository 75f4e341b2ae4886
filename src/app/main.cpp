// Program entry: one instance per user. A later start brings the running
// instance's window to the front and ends without showing anything.
#include "app/ExceptionDisplay.h"
#include "app/Utils.h"
#include "app/formMain.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>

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
    try {
        InstanceServer server;
        server.Listen();
        TfrmMain frmMain;
        frmMain.show();
        app.exec();
    } catch (...) {
        ShowCurrentException(nullptr);
    }
    return 0;
}
