// Program entry: one instance per user. A later start brings the running
// instance's window to the front and ends without showing anything.
#include "app/DesignFonts.h"
#include "app/ExceptionDisplay.h"
#include "app/QuitRequests.h"
#include "app/InstanceHandle.h"
#include "app/formMain.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/file/FileLayer.h"
#include "platform/file/StandardFiles.h"
#include "Version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Without a display Qt would abort while it starts; say what is missing instead.
bool HasGraphicalSession()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// --version and --help answer on standard output, without a window or a
// display; true when one was asked for.
bool AnswerCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--version") {
            std::printf("tallybox %s\n%s", TALLYBOX_VERSION, TALLYBOX_VERSION_NOTICE);
            return true;
        }
        if (option == "--help" || option == "-h") {
            std::fputs("Usage: tallybox [--help | --version]\n"
                       "Opens the Tallybox window: makes GUIDs, shows them in six text forms and\n"
                       "keeps the ones you name in your store file. Needs a graphical session.\n"
                       "\n"
                       "  --help      print this help\n"
                       "  --version   print the version\n"
                       "\n"
                       "tallybox-cli does the same from a shell, without a window.\n",
                       stdout);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (!tbfile::OpenClosedStandardFiles())
        return 1;
    if (AnswerCommandLine(argc, argv))
        return 0;
    InstanceLock lock; // held until the process ends
    if (!lock.Acquire()) {
        QCoreApplication app(argc, argv);
        const int handle = ReadInstanceHandle();
        if (IsWindow(handle))
            SetForegroundWindow(handle);
        return 0;
    }

    if (!HasGraphicalSession()) {
        std::fputs("tallybox: this is a desktop program and needs a graphical session, "
                   "but neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                   "Start it from the desktop's menu or a terminal of the desktop session "
                   "(tallybox-cli works without one).\n",
                   stderr);
        return 1;
    }

    // The fonts load on a thread of their own while Qt starts and the window is built.
    StartLoadingDesignFonts();
    QApplication app(argc, argv);
    // The window belongs to its menu entry: the desktop file's name on Wayland,
    // the window class "Tallybox" (the entry's StartupWMClass) on X11, whatever
    // name the program was started by.
    QGuiApplication::setApplicationName(QStringLiteral("Tallybox"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecot.Tallybox"));
    // A request to end (SIGTERM, SIGINT, SIGHUP) counts from here on, also while
    // a message box of the window's creation is open.
    QuitSignals quitSignals;
    QuitRequests quitRequests(&quitSignals);
    try {
        InstanceServer server;
        server.Listen();
        TfrmMain frmMain(tbfile::RealFiles());
        if (!quitRequests.SetWindow(&frmMain))
            return 0; // asked to end while the window was being created; it is closed
        // Every normal end saves the stored GUIDs: the window's own close (Exit,
        // close box, Alt+F4), the end of the desktop session and quit signals.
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
