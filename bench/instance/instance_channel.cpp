// One side of the single-instance channel, built twice: over the program's
// own socket (platform/SingleInstance) and over QLocalServer/QLocalSocket
// (INSTANCE_OVER_QLOCAL). The lock is the same in both; only the channel
// differs.
//   serve: the first instance's start: the lock, the application, a window's
//          handle, the channel listening; prints "ready HANDLE", then answers
//          until it is ended.
//   ask HANDLE: a later start: asks whether HANDLE names a window and to bring
//          it to the front, prints "answered 1" (or 0) and ends.
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef INSTANCE_OVER_QLOCAL
#include <QLocalServer>
#include <QLocalSocket>

namespace {

QString ChannelPath()
{
    return InstanceRuntimeFolder() + QStringLiteral("/Tallybox.socket");
}

QByteArray Ask(const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(ChannelPath());
    if (!socket.waitForConnected(1000))
        return {};
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(1000))
        return {};
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(2000))
            return {};
    return socket.readLine().trimmed();
}

bool Serve(QWidget& window, QLocalServer& server)
{
    QLocalServer::removeServer(ChannelPath());
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(ChannelPath()))
        return false;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, &window] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &window] {
                if (!socket->canReadLine())
                    return;
                const QList<QByteArray> words = socket->readLine().simplified().split(' ');
                const bool known = words.size() == 2 && words[1].toInt() == WindowHandle(&window);
                if (known && words[0] == "raise") {
                    window.raise();
                    window.activateWindow();
                }
                socket->write(known ? "1\n" : "0\n");
                socket->disconnectFromServer();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace
#endif

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "ask") == 0) {
        QCoreApplication app(argc, argv);
        const int handle = std::atoi(argv[2]);
#ifdef INSTANCE_OVER_QLOCAL
        const bool answered = Ask("is " + QByteArray::number(handle)) == "1" &&
                              Ask("raise " + QByteArray::number(handle)) == "1";
#else
        const bool answered = IsWindow(handle) && SetForegroundWindow(handle);
#endif
        std::printf("answered %d\n", answered ? 1 : 0);
        return answered ? 0 : 1;
    }
    if (argc != 2 || std::strcmp(argv[1], "serve") != 0)
        return 2;
    InstanceLock lock;
    if (!lock.Acquire())
        return 3;
    QApplication app(argc, argv);
    QWidget window;
    const int handle = WindowHandle(&window);
#ifdef INSTANCE_OVER_QLOCAL
    QLocalServer server;
    if (!Serve(window, server))
        return 4;
#else
    InstanceServer server;
    if (!server.Listen())
        return 4;
#endif
    std::printf("ready %d\n", handle);
    std::fflush(stdout);
    return app.exec();
}
