// A window with the program's pictures: its icon (16 to 64 pixels) and a
// toolbar of five 26-pixel pictures under a menu bar, as the main window
// shows them at 96 dpi. Built twice: with the pictures as bare pixels
// rendered at build time (app/Pictures), and as plain PNG files rendered at
// build time (PICTURES_AS_PNG), given to QIcon by file name. Prints "ready
// MICROSECONDS" once the window is exposed and painted, with the time the
// pictures' own step took.
#include "app/Pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>

namespace {

#ifdef PICTURES_AS_PNG
constexpr int kSizes[] = {TALLYBOX_PICTURE_SIZES};

// The same choice as the bare pixels: for each size asked for, the smallest
// file at least that large; QIcon reads it when it is first drawn.
QIcon Picture(const char* name, std::initializer_list<int> pixels)
{
    QIcon icon;
    for (const int wanted : pixels) {
        const int* found = std::lower_bound(std::begin(kSizes), std::end(kSizes), wanted);
        const int size = found == std::end(kSizes) ? kSizes[std::size(kSizes) - 1] : *found;
        icon.addFile(QStringLiteral(":/png/%1-%2.png").arg(QLatin1String(name)).arg(size), QSize(size, size));
    }
    return icon;
}
#else
QIcon Picture(const char* name, std::initializer_list<int> pixels)
{
    return RenderedPicture(name, pixels);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    QElapsedTimer pictures;
    pictures.start();
    window.setWindowIcon(Picture("tallybox", {16, 32, 48, 64}));
    qint64 spent = pictures.nsecsElapsed();
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Tools"));
    toolbar->setIconSize(QSize(26, 26));
    pictures.restart();
    for (const char* name : {"tbb_new", "tbb_copy", "tbb_store", "tbb_delete", "tbb_help"})
        toolbar->addAction(Picture(name, {26}), QLatin1String(name));
    spent += pictures.nsecsElapsed();
    window.setCentralWidget(new QLabel(QStringLiteral("One line of text")));
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // As an X11 window's icon property needs it: every size, drawn.
    for (const QSize& size : window.windowIcon().availableSizes())
        window.windowIcon().pixmap(size);
    QApplication::processEvents();
    std::printf("ready %lld\n", static_cast<long long>(spent / 1000));
    std::fflush(stdout);
    return 0;
}
