#pragma once
// Turns the signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) into a
// Qt signal delivered on the user-interface thread, so that the program can
// close its windows and save its data as on any other normal end. The signal
// handler only writes one byte to a pipe; a socket notifier reads it.
#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers. One object per process; needs a Qt application.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    // false when the pipe or the handlers could not be set up.
    bool IsInstalled() const { return m_installed; }

signals:
    // Raised once per signal received, with its number.
    void quitRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
