// The window's pictures as bare pixels rendered at build time against plain
// PNG files: the start of a window that shows them (picture_window.cpp), from
// the process start until it is painted, and the time of the pictures' own
// step inside it. The two builds alternate within each round, a tenth of a
// second after the last start. Run from a Release build:
// bin/bench_pictures [--runs N]
#include "StartTiming.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = tbbench::RunsAsked(argc, argv, 31);
    const QString bin = QCoreApplication::applicationDirPath();
    const char* names[] = {"bare pixels", "PNG files"};
    const QString programs[] = {bin + "/pictures_bare", bin + "/pictures_png"};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    std::vector<double> start[2], step[2], ratio;
    for (int i = -1; i < runs; ++i) { // round -1 warms the file cache
        double seconds[2];
        for (int p = 0; p < 2; ++p) {
            QThread::msleep(100);
            QProcess process;
            process.setProcessEnvironment(env);
            process.setProgram(programs[p]);
            const tbbench::Start s = tbbench::TimeUntilFirstLine(process);
            process.waitForFinished(20000);
            long long micros = -1;
            if (s.seconds < 0 || std::sscanf(s.firstLine.constData(), "ready %lld", &micros) != 1) {
                std::fprintf(stderr, "%s: a start failed\n", names[p]);
                return 1;
            }
            seconds[p] = s.seconds;
            if (i >= 0) {
                start[p].push_back(s.seconds);
                step[p].push_back(micros / 1e6);
            }
        }
        if (i >= 0)
            ratio.push_back(seconds[1] / seconds[0]);
    }
    std::printf("window with its pictures, median of %d rounds (offscreen)\n", runs);
    for (int p = 0; p < 2; ++p)
        std::printf("  %-12s start until painted %8.4f s, pictures' step %8.5f s\n", names[p],
                    tbbench::Median(start[p]), tbbench::Median(step[p]));
    std::printf("  PNG files against bare pixels, median of the rounds' ratios: %.3fx\n", tbbench::Median(ratio));
    return 0;
}
