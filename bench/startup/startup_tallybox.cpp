// The program's start as its entry makes it (single-instance lock, quit
// signals, instance server, main window), until the window is exposed, painted
// and its list filled; then the closing steps, timed on their own.
#include "platform/file/FileLayer.h"
#include "app/DesignFonts.h"
#include "app/EntryModel.h"
#include "app/QuitRequests.h"
#include "app/formMain.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    InstanceLock lock;
    if (!lock.Acquire())
        return 1;
    StartLoadingDesignFonts();
    QApplication app(argc, argv);
    QuitSignals quitSignals;
    QuitRequests quitRequests(&quitSignals);
    InstanceServer server;
    server.Listen();
    TfrmMain window(tbfile::RealFiles());
    if (!quitRequests.SetWindow(&window))
        return 1;
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    std::printf("ready %d\n", window.FEntries->rowCount());
    std::fflush(stdout);

    QElapsedTimer closing;
    closing.start();
    window.FormClose();
    std::printf("close %.6f\n", closing.nsecsElapsed() / 1e9);
    std::fflush(stdout);
    return 0;
}
