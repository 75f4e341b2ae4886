// The single-instance channel: the program's own AF_UNIX socket against
// QLocalServer/QLocalSocket. Times, from the process start, a first
// instance until its channel listens (the lock, the application, a window's
// handle) and a later start until the first instance has answered it (is
// the window there, bring it to the front). The two builds alternate within
// each round, a tenth of a second after the last start, so that the ratios
// of a round compare starts at the same pace of the machine. Run from a
// Release build: bin/bench_instance [--runs N]
#include "StartTiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using tbbench::Median;

struct Channel {
    const char* name;
    QString program;
    QProcessEnvironment env;
    std::vector<double> serve, ask;
};

// Starts the first instance; its time until it listens, -1 when it did not.
double StartServer(QProcess& server, Channel& channel, int& handle)
{
    server.setProcessEnvironment(channel.env);
    server.setProgram(channel.program);
    server.setArguments({QStringLiteral("serve")});
    const tbbench::Start start = tbbench::TimeUntilFirstLine(server);
    return std::sscanf(start.firstLine.constData(), "ready %d", &handle) == 1 ? start.seconds : -1;
}

double Ask(Channel& channel, int handle)
{
    QProcess asker;
    asker.setProcessEnvironment(channel.env);
    QElapsedTimer timer;
    timer.start();
    asker.start(channel.program, {QStringLiteral("ask"), QString::number(handle)});
    if (!asker.waitForFinished(20000) || asker.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = tbbench::RunsAsked(argc, argv, 31);
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir root;
    std::vector<Channel> channels = {{"own socket", bin + "/instance_own", {}, {}, {}},
                                     {"QLocalServer", bin + "/instance_qlocal", {}, {}, {}}};
    for (Channel& channel : channels) {
        const QString folder = root.path() + '/' + QFileInfo(channel.program).fileName();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        channel.env = QProcessEnvironment::systemEnvironment();
        channel.env.insert("XDG_RUNTIME_DIR", folder);
        channel.env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<double> serveRatio, askRatio;
    const auto settle = [] { QThread::msleep(100); };
    for (int i = -1; i < runs; ++i) { // round -1 warms the file cache
        double serve[2], ask[2];
        for (int c = 0; c < 2; ++c) {
            Channel& channel = channels[std::size_t(c)];
            QProcess server;
            int handle = 0;
            settle();
            serve[c] = StartServer(server, channel, handle);
            settle();
            ask[c] = serve[c] < 0 ? -1 : Ask(channel, handle);
            server.kill();
            server.waitForFinished(5000);
            if (serve[c] < 0 || ask[c] < 0) {
                std::fprintf(stderr, "%s: a start failed\n", channel.name);
                return 1;
            }
            if (i >= 0) {
                channel.serve.push_back(serve[c]);
                channel.ask.push_back(ask[c]);
            }
        }
        if (i >= 0) {
            serveRatio.push_back(serve[1] / serve[0]);
            askRatio.push_back(ask[1] / ask[0]);
        }
    }
    std::printf("single-instance channel, median of %d rounds (offscreen)\n", runs);
    std::printf("  %-14s first instance listening %8.4f s, later start answered %8.4f s\n", channels[0].name,
                Median(channels[0].serve), Median(channels[0].ask));
    std::printf("  %-14s first instance listening %8.4f s, later start answered %8.4f s\n", channels[1].name,
                Median(channels[1].serve), Median(channels[1].ask));
    std::printf("  QLocalServer against the own socket, median of the rounds' ratios: first instance %.2fx, "
                "later start %.2fx\n",
                Median(serveRatio), Median(askRatio));
    return 0;
}
