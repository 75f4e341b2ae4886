#include "platform/SingleInstance.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const LockFileName = "/Tallybox.lock";
const char* const SocketFileName = "/Tallybox.socket";
const int MaxRequestLength = 64;

// A folder of this user's that nobody else can enter or change (no symbolic link).
bool IsOwnFolder(const QByteArray& path, bool requirePrivate)
{
    struct stat st;
    if (path.isEmpty() || lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return !requirePrivate || (st.st_mode & 077) == 0;
}

QString FallbackRuntimeFolder()
{
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (base.isEmpty() || base[0] != '/') {
        const QByteArray home = qgetenv("HOME");
        if (home.isEmpty())
            return {};
        base = home + "/.cache";
    }
    if (!QDir().mkpath(QString::fromLocal8Bit(base)))
        return {};
    const QByteArray folder = base + "/tallybox-runtime";
    if (mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!IsOwnFolder(folder, false))
        return {};
    chmod(folder.constData(), 0700);
    return QString::fromLocal8Bit(folder);
}

QString SocketPath()
{
    const QString folder = InstanceRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String(SocketFileName);
}

QHash<int, QPointer<QWidget>>& Windows()
{
    static QHash<int, QPointer<QWidget>> windows;
    return windows;
}

QWidget* FindWindow(int handle)
{
    const auto it = Windows().constFind(handle);
    return it == Windows().constEnd() ? nullptr : it->data();
}

// Sends one request line to the first instance and returns its answer line.
QByteArray Ask(const QByteArray& request)
{
    const QString path = SocketPath();
    if (path.isEmpty())
        return {};
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(1000))
        return {};
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(1000))
        return {};
    QElapsedTimer timer;
    timer.start();
    while (!socket.canReadLine()) {
        const qint64 left = 2000 - timer.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            return {};
    }
    return socket.readLine(MaxRequestLength).trimmed();
}

} // namespace

QString InstanceRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime[0] == '/' && IsOwnFolder(runtime, true))
        return QString::fromLocal8Bit(runtime);
    return FallbackRuntimeFolder();
}

InstanceLock::~InstanceLock()
{
    if (FFd >= 0)
        close(FFd);
}

bool InstanceLock::Acquire()
{
    if (FFd >= 0)
        return true;
    const QString folder = InstanceRuntimeFolder();
    if (folder.isEmpty())
        return true;
    const QByteArray path = (folder + QLatin1String(LockFileName)).toLocal8Bit();
    const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    FFd = fd;
    return true;
}

int WindowHandle(QWidget* window)
{
    const QVariant known = window->property("tallyboxWindowHandle");
    if (known.isValid())
        return known.toInt();
    int handle;
    do {
        handle = static_cast<int>(QRandomGenerator::global()->bounded(1u, static_cast<quint32>(INT_MAX)));
    } while (FindWindow(handle));
    Windows().insert(handle, QPointer<QWidget>(window));
    window->setProperty("tallyboxWindowHandle", handle);
    QObject::connect(window, &QObject::destroyed, [handle] { Windows().remove(handle); });
    return handle;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), FServer(new QLocalServer(this))
{
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &InstanceServer::OnNewConnection);
}

bool InstanceServer::Listen()
{
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    QLocalServer::removeServer(path);
    return FServer->listen(path);
}

void InstanceServer::OnNewConnection()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(3000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > MaxRequestLength)
                    socket->abort();
                return;
            }
            const QList<QByteArray> words = socket->readLine(MaxRequestLength).simplified().split(' ');
            bool ok = false;
            const int handle = words.size() == 2 ? words[1].toInt(&ok) : 0;
            QWidget* window = ok && handle != 0 ? FindWindow(handle) : nullptr;
            if (window && words[0] == "raise") {
                window->raise();
                window->activateWindow();
                emit windowActivated(handle);
            }
            socket->write(window && (words[0] == "raise" || words[0] == "is") ? "1\n" : "0\n");
            socket->disconnectFromServer();
        });
    }
}

bool IsWindow(int handle)
{
    return handle != 0 && Ask("is " + QByteArray::number(handle)) == "1";
}

bool SetForegroundWindow(int handle)
{
    return handle != 0 && Ask("raise " + QByteArray::number(handle)) == "1";
}
