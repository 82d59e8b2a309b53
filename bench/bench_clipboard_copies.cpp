// The clipboard history's cost per copy in the running program, against an
// empty history and against CopyQ (Debian's `copyq`) in the same run.
//
// This process owns the desktop's clipboard and sets a new text every 150 ms
// (serving each request for it); the program, started signed in against the
// stand-in with the clipboard history on, records each copy. Measured per
// copy: the CPU time of all the program's threads and of its GUI thread
// (schedstat), with an empty history and with a full one of 1,000 items
// written to the shared store before the start; then whether every copy was
// kept (the store's newest rows). CopyQ, when installed, is started with a
// configuration folder of its own, 1,000 items and room for 1,000, and meets
// the same copies: the CPU of its two processes (the server and its clipboard
// monitor) per 1,000 copies, their resident memory at rest, and the anonymous
// memory (heap, arenas, stacks: smaps_rollup) with 1,000 items, beside the
// program's. Runs inside a private desktop:
//
//   scripts/with-desktop build/bench/bench_clipboard_copies [copies=200] [runs=3]

#include "app/AppServices.h"
#include "devservice/DevService.h"
#include "devservice/transcription/TranscriptionSocket.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"

#include "Holdwell/store/SharedClipboardStore.h"
#include "Holdwell/store/core/ClipboardItem.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCopyGapMs = 150;
constexpr int kHistoryItems = 1000;
// VANTORIX_BENCH_APP: another build of the program (an earlier one, to
// compare in the same conditions).
const QString kVantorixApp = qEnvironmentVariableIsEmpty("VANTORIX_BENCH_APP")
    ? QStringLiteral(VANTORIX_APP_PATH)
    : qEnvironmentVariable("VANTORIX_BENCH_APP");

void idleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

QByteArray readProc(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

long fieldKb(const QByteArray &text, const char *field)
{
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

long rssKb(qint64 pid)
{
    return fieldKb(readProc(QStringLiteral("/proc/%1/status").arg(pid)), "VmRSS:");
}

// Heap, malloc arenas and stacks: the anonymous memory of the process.
long anonymousKb(qint64 pid)
{
    return fieldKb(readProc(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)), "Anonymous:");
}

// CPU time on a CPU so far, in ms: all threads alive now, or one thread.
double threadCpuMs(qint64 pid, qint64 tid)
{
    return readProc(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid)).split(' ').value(0).toDouble()
        / 1e6;
}
double processCpuMs(qint64 pid)
{
    // All threads, those that ended included (the process's own totals).
    const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double ticks = f.size() > 13 ? f.at(11).toDouble() + f.at(12).toDouble() : 0;
    // schedstat of every live thread is finer than the clock ticks; take it,
    // and the ticks only for threads that ended (the larger of the two).
    double live = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        live += threadCpuMs(pid, tid.toLongLong());
    return std::max(live, ticks * 1000.0 / double(sysconf(_SC_CLK_TCK)));
}

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 child = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(child));
        const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 1 && f.at(1).toLongLong() == pid)
            out << child;
    }
    return out;
}

QString copyText(int run, int i)
{
    return QStringLiteral("bench copy %1-%2: the quarterly invoice for the kettle project, draft %3")
        .arg(run)
        .arg(i)
        .arg(i * 7919 % 1000);
}

QStringList historyTexts(int n)
{
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts << QStringLiteral("history row %1: meeting notes about the alpha release and the budget review %2")
                     .arg(i)
                     .arg(i * 31);
    return texts;
}

struct CopyCost {
    double cpuMsPerCopy = -1; // all threads
    double guiMsPerCopy = -1; // the GUI thread (the main thread) alone
};

// `copies` texts set on the clipboard 150 ms apart, this process serving
// them; the processes' CPU over them.
CopyCost copyRound(const QList<qint64> &pids, int run, int copies, const QString &tag)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Warm-up: the first copies open the history and its thread.
    for (int i = 0; i < 5; ++i) {
        clipboard->setText(QStringLiteral("warm-up %1 %2 %3").arg(tag).arg(run).arg(i));
        idleFor(400);
    }
    idleFor(1500);
    // VANTORIX_BENCH_PERF=<file>: the program's copies of the full history
    // recorded by `perf record --call-graph dwarf` there (to see where a
    // copy's time goes; the program has no frame pointers).
    QProcess perf;
    const QString perfFile = qEnvironmentVariable("VANTORIX_BENCH_PERF");
    if (!perfFile.isEmpty() && tag == QLatin1String("full")) {
        perf.start(QStringLiteral("perf"),
                   {QStringLiteral("record"), QStringLiteral("--call-graph"), QStringLiteral("dwarf,32768"),
                    QStringLiteral("-F"), QStringLiteral("1000"), QStringLiteral("-o"), perfFile, QStringLiteral("-p"),
                    QString::number(pids.first())});
        perf.waitForStarted();
        idleFor(1000);
    }
    double before = 0, guiBefore = 0;
    for (qint64 pid : pids) {
        before += processCpuMs(pid);
        guiBefore += threadCpuMs(pid, pid);
    }
    for (int i = 0; i < copies; ++i) {
        clipboard->setText(copyText(run, i));
        idleFor(kCopyGapMs);
    }
    idleFor(1500); // the last copy's work
    double after = 0, guiAfter = 0;
    for (qint64 pid : pids) {
        after += processCpuMs(pid);
        guiAfter += threadCpuMs(pid, pid);
    }
    if (perf.state() != QProcess::NotRunning) {
        perf.terminate();
        perf.waitForFinished(30000);
    }
    return {(after - before) / copies, (guiAfter - guiBefore) / copies};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

struct ProgramRun {
    CopyCost cost;
    double restRssMb = -1;
    double anonMb = -1; // after the copies, the history full or not
    int kept = 0;
};

QString runProcess(const QString &program, const QStringList &args, int timeoutMs = 20000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString copyq = QStandardPaths::findExecutable(QStringLiteral("copyq"));
    if (copyq.isEmpty())
        std::printf("copyq is not installed (apt install copyq): the comparison with it is skipped\n");

    devservice::DevService::Options options;
    devservice::DevService service(options);
    devservice::TranscriptionSocketServer::install(service);
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const QByteArray home = qgetenv("HOME");

    // One start of the program in fresh folders, with `seeded` items in its
    // shared history, then the copies.
    const auto program = [&](int run, bool seeded) {
        ProgramRun r;
        QTemporaryDir root;
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            qputenv(var, QFile::encodeName(root.filePath(QString::fromLatin1(var))));
        {
            AppServices services(platform::linuxServices());
            const auto session = service.signIn(QStringLiteral("bench@example.com"),
                                                services.sessionManager().deviceID());
            services.credentials().saveAccessToken(session.token);
            UserDefaults &d = services.defaults();
            d.setString("connected_user_email", session.email);
            d.setBool("is_connected_to_webapp", true);
            d.setBool("has_completed_onboarding", true);
            d.setBool("clipboardHistoryEnabled", true);
            d.setBool("vantorix_verbose_logging", true);
            d.synchronize();
            if (seeded) {
                SharedClipboardStore store(HoldwellConfig::historyDirectory());
                const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-2 * kHistoryItems);
                const QStringList texts = historyTexts(kHistoryItems);
                for (int i = 0; i < texts.size(); ++i)
                    store.add(ClipboardItem::text(texts.at(i), start.addSecs(i)));
            }
        }
        QFile::remove(filelog::logFileURL());
        QProcess p;
        p.start(kVantorixApp,
                {QStringLiteral("--local-server"), service.apiBaseUrl().toString(), QStringLiteral("--local-web"),
                 service.webBaseUrl().toString()});
        p.waitForStarted();
        QElapsedTimer t;
        t.start();
        bool ready = false;
        while (!ready && t.elapsed() < 30000) {
            idleFor(20);
            ready = readProc(filelog::logFileURL()).contains("successfully initialized");
        }
        if (!ready) {
            std::fprintf(stderr, "the program was not ready within 30 s\n");
            p.kill();
            p.waitForFinished();
            return r;
        }
        idleFor(5000);
        r.restRssMb = double(rssKb(p.processId())) / 1024.0;
        r.cost = copyRound({p.processId()}, run, copies, seeded ? QStringLiteral("full") : QStringLiteral("empty"));
        r.anonMb = double(anonymousKb(p.processId())) / 1024.0;
        p.terminate();
        p.waitForFinished(10000);
        // Every copy of the round among the store's newest rows.
        SharedClipboardStore store(HoldwellConfig::historyDirectory());
        QSet<QString> rows;
        for (const ClipboardItem &item : store.snapshot(SharedClipboardStore::kMaxRows).items)
            if (item.textContent)
                rows.insert(*item.textContent);
        for (int i = 0; i < copies; ++i)
            r.kept += rows.contains(copyText(run, i)) ? 1 : 0;
        return r;
    };

    // CopyQ in a configuration folder of its own, with 1,000 items.
    const auto peer = [&](int run) {
        ProgramRun r;
        QTemporaryDir root;
        qputenv("HOME", QFile::encodeName(root.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        QProcess server;
        server.start(copyq, {});
        server.waitForStarted();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && runProcess(copyq, {QStringLiteral("eval"), QStringLiteral("1")}).trimmed() != "1")
            idleFor(100);
        runProcess(copyq, {QStringLiteral("config"), QStringLiteral("maxitems"), QString::number(kHistoryItems)});
        const QStringList texts = historyTexts(kHistoryItems);
        for (int at = 0; at < texts.size(); at += 100)
            runProcess(copyq, QStringList{QStringLiteral("add")} + texts.mid(at, 100));
        idleFor(5000);
        // The server and what it keeps running (its clipboard monitor); a
        // command that ends meanwhile is not counted.
        QList<qint64> pids{server.processId()};
        const QList<qint64> first = childrenOf(server.processId());
        idleFor(2000);
        for (qint64 child : childrenOf(server.processId()))
            if (first.contains(child))
                pids << child;
        // CopyQ keeps three processes here: the server, its clipboard
        // monitor and its menu filters' script; the first two alone are
        // printed beside the sum.
        long rss = 0, two = 0;
        for (qint64 pid : pids) {
            const long kb = rssKb(pid);
            rss += kb;
            if (!readProc(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("eval"))
                two += kb;
        }
        r.restRssMb = double(rss) / 1024.0;
        std::printf("  copyq resting: %.1f MB in all, %.1f MB the server and its clipboard monitor\n",
                    double(rss) / 1024.0, double(two) / 1024.0);
        r.cost = copyRound(pids, run, copies, QStringLiteral("copyq"));
        long anon = 0;
        for (qint64 pid : pids)
            anon += anonymousKb(pid);
        r.anonMb = double(anon) / 1024.0;
        const QString read = runProcess(
            copyq,
            {QStringLiteral("eval"), QStringLiteral("--"),
             QStringLiteral("var r=[]; for (var i=0;i<%1;++i) r.push(str(read(i))); r.join('\\n')").arg(copies + 20)});
        const QSet<QString> rows = [&] {
            const QStringList lines = read.split(QLatin1Char('\n'));
            return QSet<QString>(lines.cbegin(), lines.cend());
        }();
        for (int i = 0; i < copies; ++i)
            r.kept += rows.contains(copyText(run, i)) ? 1 : 0;
        std::printf("  copyq processes:");
        for (qint64 pid : pids)
            std::printf(" %s",
                        readProc(QStringLiteral("/proc/%1/cmdline").arg(pid)).replace('\0', ' ').trimmed().constData());
        std::printf("\n");
        runProcess(copyq, {QStringLiteral("exit")});
        if (!server.waitForFinished(10000))
            server.kill();
        qputenv("HOME", home);
        return r;
    };

    std::vector<double> emptyCpu, emptyGui, fullCpu, fullGui, peerCpu, rest, peerRest, anon, peerAnon;
    for (int run = 0; run < runs; ++run) {
        const ProgramRun empty = program(run * 3, false);
        const ProgramRun full = program(run * 3 + 1, true);
        std::printf("run %d: load %s\n", run + 1, readProc(QStringLiteral("/proc/loadavg")).left(14).constData());
        std::printf("run %d: empty history %.2f ms a copy (GUI thread %.2f), kept %d of %d, resting %.1f MB\n", run + 1,
                    empty.cost.cpuMsPerCopy, empty.cost.guiMsPerCopy, empty.kept, copies, empty.restRssMb);
        std::printf("run %d: 1,000 items   %.2f ms a copy (GUI thread %.2f), kept %d of %d, resting %.1f MB, "
                    "anonymous %.1f MB\n",
                    run + 1, full.cost.cpuMsPerCopy, full.cost.guiMsPerCopy, full.kept, copies, full.restRssMb,
                    full.anonMb);
        emptyCpu.push_back(empty.cost.cpuMsPerCopy);
        emptyGui.push_back(empty.cost.guiMsPerCopy);
        fullCpu.push_back(full.cost.cpuMsPerCopy);
        fullGui.push_back(full.cost.guiMsPerCopy);
        rest.push_back(empty.restRssMb);
        anon.push_back(full.anonMb);
        if (!copyq.isEmpty()) {
            const ProgramRun other = peer(run * 3 + 2);
            std::printf(
                "run %d: copyq, 1,000 items %.2f ms a copy, kept %d of %d, resting %.1f MB, anonymous %.1f MB\n",
                run + 1, other.cost.cpuMsPerCopy, other.kept, copies, other.restRssMb, other.anonMb);
            peerCpu.push_back(other.cost.cpuMsPerCopy);
            peerRest.push_back(other.restRssMb);
            peerAnon.push_back(other.anonMb);
        }
        std::fflush(stdout);
    }
    std::printf("median: a copy %.2f ms empty, %.2f ms with 1,000 items (ratio %.2f); GUI thread %.2f / %.2f ms\n",
                median(emptyCpu), median(fullCpu), median(fullCpu) / std::max(0.001, median(emptyCpu)),
                median(emptyGui), median(fullGui));
    if (!peerCpu.empty())
        std::printf("against copyq: CPU per 1,000 copies %.0f / %.0f ms (%.2f), resting RSS %.1f / %.1f MB (%.2f), "
                    "anonymous with 1,000 items %.1f / %.1f MB (%.2f)\n",
                    median(fullCpu) * 1000, median(peerCpu) * 1000, median(fullCpu) / std::max(0.001, median(peerCpu)),
                    median(rest), median(peerRest), median(rest) / std::max(0.1, median(peerRest)), median(anon),
                    median(peerAnon), median(anon) / std::max(0.1, median(peerAnon)));
    return 0;
}
