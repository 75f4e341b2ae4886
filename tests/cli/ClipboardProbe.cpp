// Reads the clipboard ("read": prints its text) or takes it over ("take TEXT"),
// as another desktop program would.
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (argc == 2 && std::strcmp(argv[1], "read") == 0) {
        std::fputs(clipboard->text().toUtf8().constData(), stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "take") == 0) {
        clipboard->setText(QString::fromUtf8(argv[2]));
        QTimer::singleShot(300, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
