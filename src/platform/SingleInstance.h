#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

class QWidget;

// One running instance per user. The first instance holds a lock in the user's
// private runtime folder for as long as it runs, and answers requests for its main
// window on a local socket in the same folder. Windows are named by integer handles,
// which the program records in its settings so a later start can find them.

// The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder of this user,
// else a folder of this user's own made with mode 0700. Empty when neither can be had.
QString InstanceRuntimeFolder();

// The lock that makes a process the first instance. Released when the object ends
// (and by the system when the process ends, however it ends).
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock; false when another process of this user holds it.
    // When the lock file cannot be made at all, the process counts as the first.
    bool Acquire();

private:
    int FFd = -1;
};

// The handle naming `window`: the same for the same window, unique in this process,
// never 0. Making a handle costs no system resources.
int WindowHandle(QWidget* window);

// Answers the requests of later starts for the windows of this process. Listen only
// while holding the InstanceLock: a leftover socket of an ended instance is replaced.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;
    bool Listen();

signals:
    // A later start asked the window of `handle` to come to the front (after it did).
    void windowActivated(int handle);

private:
    void OnNewConnection();
    // The answer line to one request line ("is <handle>", "raise <handle>").
    QByteArray Answer(const QByteArray& line);
    int FListener = -1; // the listening socket
    QByteArray FPath;   // its path
};

// Asked of the first instance over its socket; both give false when nobody answers
// within a short time, and for handle 0.
bool IsWindow(int handle);            // the handle names a window of the first instance
bool SetForegroundWindow(int handle); // brings that window to the front
