// The floor for any Qt program: an empty main window, shown. Prints "ready"
// once the window is exposed and its first paint has run.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    return 0;
}
