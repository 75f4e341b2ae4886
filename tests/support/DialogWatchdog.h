#pragma once
// Test programs never wait on a dialog: one that nobody answers fails the test
// that opened it, and is closed.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <string>

class QDialog;
class QWidget;

namespace tbtest {

// A dialog as a failure message names it: its class, caption and text.
std::string DescribeDialog(const QWidget* dialog);

// Fails the running test for a dialog that no test answered.
void FailUnansweredDialog(QDialog* dialog);

// Checks the modal window on top once a second; one still open after
// `ticks` checks in a row fails the running test and is closed as cancelled.
// Counted in checks rather than by the clock, so that a busy machine that
// delays the checks never fails a dialog a test is still driving.
class DialogWatchdog : public QObject {
public:
    explicit DialogWatchdog(int ticks = 5, int intervalMs = 1000);

private:
    void Check();

    QTimer FTimer;
    QPointer<QWidget> FWatched;
    int FSeen = 0;
    int FTicks;
};

} // namespace tbtest
