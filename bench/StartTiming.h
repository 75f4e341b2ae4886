#pragma once
// What the start-up benchmarks share: a program's start timed until its
// first line of output, and the median of a series.
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tbbench {

struct Start {
    double seconds = -1; // until the first line; -1 when there was none
    QByteArray firstLine;
};

// Starts `process` (program, arguments and environment set) and waits for its
// first line of output; the process is left running.
inline Start TimeUntilFirstLine(QProcess& process)
{
    QElapsedTimer timer;
    timer.start();
    process.start();
    Start start;
    if (!process.waitForStarted(10000))
        return start;
    while (!process.canReadLine())
        if (!process.waitForReadyRead(20000))
            return start;
    start.seconds = timer.nsecsElapsed() / 1e9;
    start.firstLine = process.readLine();
    return start;
}

// The count of rounds: --runs N, else `otherwise`.
inline int RunsAsked(int argc, char** argv, int otherwise)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return otherwise;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace tbbench
