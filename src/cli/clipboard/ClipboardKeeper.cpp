// tallybox-clipboard: takes text on standard input, puts it on the clipboard
// and keeps it there until another program takes the clipboard. On X11 and
// Wayland the clipboard's content lives in its owner, so a command line tool
// that ends would take its copy with it; this keeper outlives the command.
// It answers "ok" (or "error: ...") on standard output, then lets go of it.
#include "platform/file/StandardFiles.h"

#include <QClipboard>
#include <QGuiApplication>

#include <string>

int main(int argc, char** argv)
{
    const std::string text = tbfile::ReadStandardInput();
    // Everything after the answer goes to /dev/null, so that the caller's
    // pipes are not held open.
    tbfile::AnswerToCaller caller;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb");
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copied = QString::fromUtf8(text.data(), qsizetype(text.size()));
    clipboard->setText(copied, QClipboard::Clipboard);
    QGuiApplication::processEvents();
    if (!clipboard->ownsClipboard() && clipboard->text() != copied) {
        caller.Send("error: the display did not hand over the clipboard");
        return 1;
    }
    caller.Send("ok");

    QObject::connect(clipboard, &QClipboard::changed, &app, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
            QGuiApplication::quit();
    });
    return app.exec();
}
