// Start-up time of the program with a store file of 999 entries against two
// bare Qt programs, one showing an empty main window and one a main window
// with a menu bar and a line of text, all on the offscreen platform:
// from the start of the process until it reports its window shown (and, for
// the program, its list filled). Each is started 21 times, alternating
// (--runs N for another count), a tenth of a second after the last start
// ended; the medians are compared, and so are the ratios within each round. Also the time of the closing steps for 999 entries,
// and start-up and closing with 100 000 entries against those with 999.
// --against PROGRAM adds, in each round, a start of another build's
// startup_tallybox (999 entries): two builds compared within one run, on the
// same machine at the same moments.
#include "StartTiming.h"
#include "datafile/Guiddatafile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Run {
    double seconds = -1;
    QByteArray output;
};

Run Launch(const QString& program, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(program);
    const tbbench::Start start = tbbench::TimeUntilFirstLine(process);
    Run run;
    if (start.seconds < 0)
        return run;
    run.seconds = start.seconds;
    process.waitForFinished(20000);
    run.output = start.firstLine + process.readAllStandardOutput();
    return run;
}

// A store file of `count` entries with 47-character descriptions in `folder`.
void WriteStore(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TGuidDataFile file(tbfile::RealFiles(), (folder + "/StoredGuids.ydf").toLocal8Bit().constData());
    TStoredGuid record;
    for (int i = 1; i <= count; ++i) {
        char key[8], guid[40], description[48];
        std::snprintf(key, sizeof key, "%03d", i);
        std::snprintf(guid, sizeof guid, "%08X-0000-4000-8000-%012X", unsigned(i * 2654435761u), i);
        std::snprintf(description, sizeof description, "Stored GUID number %03d, a description of 47 ch", i);
        record.SetGuid(guid);
        record.SetDescription(description);
        file.WriteStoredGuid(key, record);
    }
    file.Close();
}

using tbbench::Median;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // For profiling one start: bench_startup --store N FOLDER writes the store
    // file of N entries that startup_tallybox finds with XDG_DATA_HOME=FOLDER.
    if (argc == 4 && std::strcmp(argv[1], "--store") == 0) {
        WriteStore(QString::fromLocal8Bit(argv[3]) + "/startup_tallybox", std::atoi(argv[2]));
        return 0;
    }
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir root;
    for (const char* name : {"home", "data", "config", "runtime"})
        QDir(root.path()).mkpath(QLatin1String(name));
    QFile::setPermissions(root.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path() + "/home");
    env.insert("XDG_DATA_HOME", root.path() + "/data");
    env.insert("XDG_CONFIG_HOME", root.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", root.path() + "/runtime");
    env.insert("QT_QPA_PLATFORM", "offscreen");

    // The store files the program finds: 999 and 100 000 entries with full
    // descriptions, each in a data folder of its own.
    const int large = 100000;
    for (int count : {999, large})
        WriteStore(root.path() + QStringLiteral("/data%1/startup_tallybox").arg(count), count);
    // Written out before the first start, not while the starts are timed.
    sync();

    QProcessEnvironment envLarge = env;
    env.insert("XDG_DATA_HOME", root.path() + "/data999");
    envLarge.insert("XDG_DATA_HOME", root.path() + QStringLiteral("/data%1").arg(large));

    int runs = 21;
    QString against;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--against") == 0)
            against = QString::fromLocal8Bit(argv[i + 1]);
    }
    std::vector<double> bare, label, tallybox, closing, tallyboxLarge, closingLarge, other;
    // Each round's own ratios: the machine's pace changes over seconds, and a
    // round's starts share it.
    std::vector<double> toLabel, largeTo999, otherToLabel;
    int listed = -1, listedLarge = -1;
    Launch(bin + "/startup_bare", env); // warm the file cache for all
    Launch(bin + "/startup_label", env);
    Launch(bin + "/startup_tallybox", env);
    Launch(bin + "/startup_tallybox", envLarge);
    if (!against.isEmpty())
        Launch(against, env);
    // Each start waits a tenth of a second for the machine to settle: on this
    // kind of virtual machine a start that follows the end of another at once
    // runs up to a third slower (the kernel is still taking the last process
    // down), and two programs started one after the other would be compared
    // in unequal conditions.
    const auto settle = [] { QThread::msleep(100); };
    for (int i = 0; i < runs; ++i) {
        settle();
        Run b = Launch(bin + "/startup_bare", env);
        settle();
        Run l = Launch(bin + "/startup_label", env);
        settle();
        Run t = Launch(bin + "/startup_tallybox", env);
        settle();
        Run tl = Launch(bin + "/startup_tallybox", envLarge);
        Run o;
        if (!against.isEmpty()) {
            settle();
            o = Launch(against, env);
            if (o.seconds < 0) {
                std::fprintf(stderr, "a start of %s failed\n", qPrintable(against));
                return 1;
            }
            other.push_back(o.seconds);
            otherToLabel.push_back(o.seconds / l.seconds);
        }
        if (b.seconds < 0 || l.seconds < 0 || t.seconds < 0 || tl.seconds < 0) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        bare.push_back(b.seconds);
        label.push_back(l.seconds);
        tallybox.push_back(t.seconds);
        tallyboxLarge.push_back(tl.seconds);
        toLabel.push_back(t.seconds / l.seconds);
        largeTo999.push_back(tl.seconds / t.seconds);
        double close = -1;
        std::sscanf(t.output.constData(), "ready %d\nclose %lf", &listed, &close);
        closing.push_back(close);
        std::sscanf(tl.output.constData(), "ready %d\nclose %lf", &listedLarge, &close);
        closingLarge.push_back(close);
    }
    const double b = Median(bare), l = Median(label), t = Median(tallybox), tl = Median(tallyboxLarge);
    const double c = Median(closing), cl = Median(closingLarge);
    std::printf("start-up, median of %d (offscreen)\n", runs);
    std::printf("  bare QMainWindow               %8.4f s\n", b);
    std::printf("  menu bar and a line of text     %8.4f s\n", l);
    std::printf("  Tallybox, %6d entries listed %8.4f s\n", listed, t);
    std::printf("  Tallybox, %6d entries listed %8.4f s\n", listedLarge, tl);
    std::printf("  ratio to the bare window %.2fx (goal <= 1.3x), to the line of text %.2fx\n", t / b, t / l);
    std::printf("  %d entries against 999: %.2fx (goal <= 2x)\n", large, tl / t);
    std::printf("  median of the rounds' own ratios: to the line of text %.2fx (goal <= 1.3x), "
                "%d entries against 999 %.2fx (goal <= 2x)\n",
                Median(toLabel), large, Median(largeTo999));
    if (!against.isEmpty())
        std::printf("  against %s: %8.4f s, median of the rounds' ratios to the line of text %.2fx (this build %.2fx)\n",
                    qPrintable(against), Median(other), Median(otherToLabel), Median(toLabel));
    std::printf("closing steps, median: 999 entries %.6f s, %d entries %.6f s, ratio %.2fx (goal <= 2x)\n", c,
                large, cl, cl / c);
    return listed == 999 && listedLarge == large ? 0 : 1;
}
