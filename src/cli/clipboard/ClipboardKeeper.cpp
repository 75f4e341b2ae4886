// tallybox-clipboard: takes text on standard input, puts it on the clipboard
// and keeps it there until another program takes the clipboard. On X11 and
// Wayland the clipboard's content lives in its owner, so a command line tool
// that ends would take its copy with it; this keeper outlives the command.
// It answers "ok" (or "error: ...") on standard output, then lets go of it.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void Reply(int fd, const std::string& text)
{
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t n = write(fd, line.data(), line.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0)
        text.append(buf, std::size_t(n));

    // Answer on the original standard output; everything after that goes to
    // /dev/null so that the caller's pipes are not held open.
    const int reply = dup(1);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    if (devnull > 2)
        close(devnull);

    if (!std::getenv("QT_QPA_PLATFORM")) {
        const char* display = std::getenv("DISPLAY");
        setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "wayland", 1);
    }
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QString::fromUtf8(text.data(), qsizetype(text.size())), QClipboard::Clipboard);
    QGuiApplication::processEvents();
    if (!clipboard->ownsClipboard() && clipboard->text() != QString::fromUtf8(text.data(), qsizetype(text.size()))) {
        Reply(reply, "error: the display did not hand over the clipboard");
        return 1;
    }
    Reply(reply, "ok");
    close(reply);

    QObject::connect(clipboard, &QClipboard::changed, &app, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QGuiApplication::quit();
    });
    return app.exec();
}
