// Start-up of the tray application: from starting the process to its
// "successfully initialized" log line, signed in against the stand-in; then
// the resident memory after 5 s of idling; then, once, its cost at rest: CPU
// time over a minute of idling and the writes to the X server per second
// (counted with strace). For comparison the same figures of a bare Qt tray
// icon (bench_bare_tray, an executable of its own that links Qt Widgets
// alone; --bare starts it), the old baseline kept for history (the same tray
// inside this binary, which links the whole program: --bare-in-bench), and
// the time a fresh process
// takes to lay out its first text (started with --first-text): what the
// program's first surface with text pays, since its launch reads no font.
// Run inside a private desktop:
// scripts/with-desktop build/bench/bench_startup [runs=10] [idle seconds=60]

#include "ProcessStatus.h"

#include "app/AppServices.h"
#include "devservice/DevService.h"
#include "devservice/transcription/TranscriptionSocket.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTime>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

long childRssKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// User and system time of a process so far, in seconds.
double childCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command's name, which ends with the last ')'.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

// Run time and wake-ups of each of the process's threads so far: the
// scheduler's nanoseconds on a CPU (schedstat, far finer than the clock ticks
// of stat) and the context switches (each wake-up of a sleeping thread is one).
struct ThreadTotals {
    double cpuMs = 0;
    long switches = 0;
};
QHash<QString, ThreadTotals> childThreadTotals(qint64 pid)
{
    QHash<QString, ThreadTotals> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTotals &t = threads[tid];
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (sched.open(QIODevice::ReadOnly))
            t.cpuMs = sched.readAll().split(' ').value(0).toDouble() / 1e6;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                t.switches += line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return threads;
}

// What the threads alive at the end did since `before` (a thread that ended
// meanwhile, such as a pool's idle worker, is left out).
ThreadTotals threadGrowth(const QHash<QString, ThreadTotals> &before, const QHash<QString, ThreadTotals> &after)
{
    ThreadTotals growth;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const ThreadTotals start = before.value(it.key());
        growth.cpuMs += it->cpuMs - start.cpuMs;
        growth.switches += it->switches - start.switches;
    }
    return growth;
}

void idleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

struct RestCost {
    double cpuPercent = -1; // of one core
    double cpuMsPerMinute = -1; // all threads, from schedstat
    double wakeupsPerSecond = -1; // context switches of all threads
    double xWritesPerSecond = -1; // writev calls: how Xlib and xcb send requests
};

// The process's cost while nothing happens: CPU over `seconds`, then its
// writes to the X server over 10 s, all its threads.
RestCost restCost(qint64 pid, int seconds)
{
    RestCost c;
    const double before = childCpuSeconds(pid);
    const auto threadsBefore = childThreadTotals(pid);
    QElapsedTimer t;
    t.start();
    idleFor(seconds * 1000);
    const double after = childCpuSeconds(pid);
    const auto threadsAfter = childThreadTotals(pid);
    const double elapsedS = double(t.elapsed()) / 1000.0;
    if (before >= 0 && after >= 0)
        c.cpuPercent = 100.0 * (after - before) / elapsedS;
    const ThreadTotals growth = threadGrowth(threadsBefore, threadsAfter);
    // VANTORIX_BENCH_THREADS=1: each thread's share (its name, CPU, wake-ups).
    if (qEnvironmentVariableIntValue("VANTORIX_BENCH_THREADS") == 1)
        for (auto it = threadsAfter.begin(); it != threadsAfter.end(); ++it) {
            QFile comm(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(it.key()));
            const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray("?");
            const ThreadTotals start = threadsBefore.value(it.key());
            std::fprintf(stderr, "  thread %s %s: %.3f ms, %ld wake-ups\n", qPrintable(it.key()), name.constData(),
                         it->cpuMs - start.cpuMs, it->switches - start.switches);
        }
    c.cpuMsPerMinute = growth.cpuMs * 60.0 / elapsedS;
    c.wakeupsPerSecond = double(growth.switches) / elapsedS;
    QTemporaryDir scratch;
    const QString log = scratch.filePath(QStringLiteral("strace.txt"));
    QProcess strace;
    // VANTORIX_BENCH_TRACE=<file>: every call of the program at rest, with
    // times, is copied there (to find what wakes it).
    const QString traceCopy = qEnvironmentVariable("VANTORIX_BENCH_TRACE");
    // VANTORIX_BENCH_TRACE_STACKS=1 adds each call's stack (strace -k), which
    // names the timer or the poll behind a wake-up.
    QStringList straceArgs{QStringLiteral("-f"),
                           QStringLiteral("-qq"),
                           QStringLiteral("-tt"),
                           QStringLiteral("-e"),
                           traceCopy.isEmpty() ? QStringLiteral("trace=writev") : QStringLiteral("trace=all"),
                           QStringLiteral("-o"),
                           log,
                           QStringLiteral("-p"),
                           QString::number(pid)};
    if (!traceCopy.isEmpty() && qEnvironmentVariableIntValue("VANTORIX_BENCH_TRACE_STACKS") == 1)
        straceArgs.prepend(QStringLiteral("-k"));
    strace.start(QStringLiteral("strace"), straceArgs);
    if (!strace.waitForStarted(5000))
        return c;
    idleFor(1000); // attached to every thread
    const auto countWrites = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("writev(") : qsizetype(0);
    };
    const qsizetype start = countWrites();
    // VANTORIX_BENCH_TRACE_SECONDS: a longer trace (the periodic timers of 15
    // and 30 s fire once or not at all in the 10 s of the count).
    const int traceSeconds = traceCopy.isEmpty()
        ? 10
        : std::max(10, qEnvironmentVariableIntValue("VANTORIX_BENCH_TRACE_SECONDS"));
    idleFor(traceSeconds * 1000);
    c.xWritesPerSecond = double(countWrites() - start) / double(traceSeconds);
    strace.terminate();
    strace.waitForFinished(5000);
    if (!traceCopy.isEmpty() && !QFile::exists(traceCopy) && !QFile::copy(log, traceCopy))
        std::fprintf(stderr, "could not copy the trace to %s\n", qPrintable(traceCopy));
    return c;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The old baseline: the bare tray inside this binary (kept for history; the
// dynamic loader pays for the whole program's libraries here).
int bareTrayInBench(int argc, char **argv)
{
    QApplication app(argc, argv);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::blue);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// The first text of a process: the font configuration read, the fonts
// listed, a face opened and the text shaped, as the bar's hover hint does
// it (13 pixels, medium). Prints the milliseconds it took.
int firstText(int argc, char **argv)
{
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("hold"));
    std::printf("%.2f\n", double(t.nsecsElapsed()) / 1e6);
    return width > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return execv(VANTORIX_BARE_TRAY_PATH, argv) == 0 ? 0 : 127;
    if (argc > 1 && qstrcmp(argv[1], "--bare-in-bench") == 0)
        return bareTrayInBench(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--first-text") == 0)
        return firstText(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    // VANTORIX_BENCH_APP: another build of the program (an earlier one, to
    // compare in the same conditions).
    const QString appPath = qEnvironmentVariableIsEmpty("VANTORIX_BENCH_APP")
        ? QStringLiteral(VANTORIX_APP_PATH)
        : qEnvironmentVariable("VANTORIX_BENCH_APP");

    QTemporaryDir root;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(var, QFile::encodeName(root.filePath(QString::fromLatin1(var))));
    devservice::DevService::Options options;
    options.testControl = true;
    devservice::DevService service(options);
    devservice::TranscriptionSocketServer::install(service);
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    AppServices services(platform::linuxServices());
    const auto session = service.signIn(QStringLiteral("bench@example.com"), services.sessionManager().deviceID());
    services.credentials().saveAccessToken(session.token);
    UserDefaults &d = services.defaults();
    d.setString("connected_user_email", session.email);
    d.setBool("is_connected_to_webapp", true);
    d.setBool("has_completed_onboarding", true);
    d.setBool("vantorix_verbose_logging", true);
    d.synchronize();

    // One start of a build: the time to its "successfully initialized" line
    // and its resident memory 5 s later.
    // By launch step (the log's "Launch: …" lines and the others of the
    // launch): ms from the process's start and its resident memory then, the
    // memory sampled each millisecond while the launch runs. Medians over runs.
    QMap<QString, std::vector<double>> stepMs, stepMb;
    QStringList stepOrder;
    const auto startOnce = [&service, &stepMs, &stepMb, &stepOrder](const QString &path, double *ms, double *mb,
                                                                    bool bySteps) {
        QFile::remove(filelog::logFileURL());
        QProcess p;
        QElapsedTimer t;
        const QTime started = QTime::currentTime();
        t.start();
        p.start(path,
                {QStringLiteral("--local-server"), service.apiBaseUrl().toString(), QStringLiteral("--local-web"),
                 service.webBaseUrl().toString()});
        p.waitForStarted();
        // Ready is its "successfully initialized" line on the program's
        // output, written as the launch ends, timed the way the bare tray's
        // line is (the wait wakes as the line arrives). The log file has the
        // same line a little later, from the log's writer thread.
        p.setReadChannel(QProcess::StandardError);
        std::vector<std::pair<int, double>> samples; // ms since the start, MB
        QByteArray output;
        bool ready = false;
        while (t.elapsed() < 20000 && !ready && p.state() != QProcess::NotRunning) {
            if (p.waitForReadyRead(bySteps ? 1 : 50)) {
                output += p.readAllStandardError();
                ready = output.contains("successfully initialized");
            }
            if (bySteps && !ready)
                samples.emplace_back(int(t.elapsed()), childRssKb(p.processId()) / 1024.0);
        }
        *ms = ready ? double(t.elapsed()) : -1;
        const auto logSays = [] {
            QFile f(filelog::logFileURL());
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("successfully initialized");
        };
        while (ready && t.elapsed() < 20000 && !logSays())
            QThread::msleep(1);
        if (bySteps && ready) {
            QFile f(filelog::logFileURL());
            f.open(QIODevice::ReadOnly);
            for (const QByteArray &raw : f.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw);
                const QTime at = QTime::fromString(line.left(12), QStringLiteral("HH:mm:ss.zzz"));
                if (!at.isValid())
                    continue;
                QString step = line.mid(13);
                if (step.startsWith(QLatin1String("[AppDelegate] Launch: ")))
                    step = step.mid(22);
                else if (!step.startsWith(QLatin1String("[AppDelegate]")))
                    continue;
                const int since = started.msecsTo(at);
                // The last steps are logged after the last sample, taken as
                // the ready line arrived: that sample is their reading.
                double resident = samples.empty() ? -1 : samples.back().second;
                for (const auto &[sampleMs, sampleMb] : samples)
                    if (sampleMs >= since) {
                        resident = sampleMb;
                        break;
                    }
                if (!stepOrder.contains(step))
                    stepOrder << step;
                stepMs[step].push_back(since);
                stepMb[step].push_back(resident);
                if (step.contains(QLatin1String("successfully initialized")))
                    break;
            }
        }
        for (int w = 0; w < 500; ++w) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        *mb = childRssKb(p.processId()) / 1024.0;
        // VANTORIX_BENCH_KEEP_LOG=<file>: the last start's log (a time per
        // line), to see where the launch spends its time.
        if (const QString keep = qEnvironmentVariable("VANTORIX_BENCH_KEEP_LOG"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(filelog::logFileURL(), keep);
        }
        p.terminate();
        p.waitForFinished(5000);
    };
    // VANTORIX_BENCH_COMPARE=<path>: another build started right after the
    // program in every run, so both meet the same load.
    const QString comparePath = qEnvironmentVariable("VANTORIX_BENCH_COMPARE");
    std::vector<double> startMs, bareMs, compareMs, firstTextMs;
    std::vector<double> rss, bareRss, compareRss;
    std::vector<double> inBenchMs, inBenchRss; // the old baseline, for history
    for (int i = 0; i < runs; ++i) {
        double ms = 0, mb = 0;
        startOnce(appPath, &ms, &mb, true);
        startMs.push_back(ms);
        rss.push_back(mb);
        if (!comparePath.isEmpty()) {
            startOnce(comparePath, &ms, &mb, false);
            compareMs.push_back(ms);
            compareRss.push_back(mb);
        }

        // The bare tray in its own executable, then the old in-bench one.
        const auto startBare = [](const QString &path, const QStringList &args, std::vector<double> &msOut,
                                  std::vector<double> &mbOut) {
            QElapsedTimer t;
            QProcess bare;
            t.start();
            bare.start(path, args);
            bare.waitForReadyRead(10000);
            msOut.push_back(double(t.elapsed()));
            QThread::sleep(2);
            mbOut.push_back(childRssKb(bare.processId()) / 1024.0);
            bare.kill();
            bare.waitForFinished();
        };
        startBare(QStringLiteral(VANTORIX_BARE_TRAY_PATH), {}, bareMs, bareRss);
        startBare(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-in-bench")}, inBenchMs, inBenchRss);

        QProcess text;
        text.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-text")});
        if (text.waitForFinished(10000) && text.exitCode() == 0)
            firstTextMs.push_back(text.readAllStandardOutput().trimmed().toDouble());
    }
    // The cost at rest, once each.
    RestCost rest, bareRest;
    {
        QProcess p;
        p.start(appPath,
                {QStringLiteral("--local-server"), service.apiBaseUrl().toString(), QStringLiteral("--local-web"),
                 service.webBaseUrl().toString()});
        p.waitForStarted();
        std::fprintf(stderr, "at rest: pid %lld\n", p.processId());
        idleFor(5000);
        rest = restCost(p.processId(), idleSeconds);
        p.terminate();
        p.waitForFinished(5000);
        QProcess bare;
        bare.start(QStringLiteral(VANTORIX_BARE_TRAY_PATH), QStringList{});
        bare.waitForReadyRead(10000);
        idleFor(5000);
        bareRest = restCost(bare.processId(), idleSeconds);
        bare.kill();
        bare.waitForFinished();
    }
    std::printf("runs %d\nstart-up to ready: median %.0f ms (min %.0f, max %.0f)\n", runs, median(startMs),
                *std::min_element(startMs.begin(), startMs.end()), *std::max_element(startMs.begin(), startMs.end()));
    std::printf("idle resident memory: median %.1f MB\n", median(rss));
    std::printf("by launch step (medians; ms since the process started, resident MB then):\n");
    for (const QString &step : stepOrder)
        std::printf("  %6.0f ms %6.1f MB  %s\n", median(stepMs.value(step)), median(stepMb.value(step)),
                    qPrintable(step));
    std::printf("bare Qt tray icon (its own executable): start %.0f ms, resident %.1f MB\n", median(bareMs),
                median(bareRss));
    std::printf("old baseline, the bare tray inside the bench binary: start %.0f ms, resident %.1f MB "
                "(ratios to it: start-up %.2f, resident %.2f)\n",
                median(inBenchMs), median(inBenchRss), median(startMs) / std::max(1.0, median(inBenchMs)),
                median(rss) / std::max(0.1, median(inBenchRss)));
    if (!firstTextMs.empty())
        std::printf("first text of a fresh process (the first surface with text pays it): median %.1f ms\n",
                    median(firstTextMs));
    if (!compareMs.empty())
        std::printf("compared build, same runs: start-up median %.0f ms (min %.0f, max %.0f), resident %.1f MB\n",
                    median(compareMs), *std::min_element(compareMs.begin(), compareMs.end()),
                    *std::max_element(compareMs.begin(), compareMs.end()), median(compareRss));
    std::printf("at rest over %d s: CPU %.3f%% of a core, %.1f X11 writes/s; bare tray: %.3f%%, %.1f writes/s\n",
                idleSeconds, rest.cpuPercent, rest.xWritesPerSecond, bareRest.cpuPercent, bareRest.xWritesPerSecond);
    std::printf("at rest, all threads (schedstat): %.2f ms of CPU a minute, %.2f wake-ups/s; bare tray: %.2f ms, "
                "%.2f wake-ups/s\n",
                rest.cpuMsPerMinute, rest.wakeupsPerSecond, bareRest.cpuMsPerMinute, bareRest.wakeupsPerSecond);
    std::printf("ratios to the bare tray: start-up %.2f, resident memory %.2f, idle CPU %.2f (schedstat %.2f)\n",
                median(startMs) / std::max(1.0, median(bareMs)), median(rss) / std::max(0.1, median(bareRss)),
                rest.cpuPercent / std::max(0.001, bareRest.cpuPercent),
                rest.cpuMsPerMinute / std::max(0.001, bareRest.cpuMsPerMinute));
    return 0;
}
