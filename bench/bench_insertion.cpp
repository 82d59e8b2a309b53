// Text insertion on a real desktop: the cost of a focus-tracking tick while
// the focus stays put (our CPU, memory over 36,000 ticks) and the time from an
// insertion request to its confirmation, by AT-SPI and by the paste key.
//
// Run under a virtual desktop with an accessibility bus:
//   tests/Vantorix/insertion/with_desktop.sh build/bench/bench_insertion [ticks]

#include "ProcessStatus.h"

#include "insertion/DictationPasteController.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/QtPasteboard.h"
#include "platform/desktop/linux/XTestKeySender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Helper {
    QProcess p;
    qint64 pid = 0;
    bool start(const QString &cls)
    {
        p.start(QStringLiteral(VANTORIX_FIELD_HELPER), {QStringLiteral("--class"), cls});
        if (!p.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!p.canReadLine() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QByteArray line = p.readLine().trimmed();
        pid = line.mid(6).toLongLong();
        return line.startsWith("ready");
    }
    ~Helper()
    {
        p.write("quit\n");
        p.waitForFinished(2000);
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

struct Bench {
    SystemClock clock;
    QtScheduler scheduler;
    LinuxFrontmostApplication frontmost;
    LinuxAccessibility accessibility;
    XTestKeySender keys;
    QtPasteboard pasteboard;
    DictationPasteController controller{
        {accessibility, frontmost, keys, pasteboard, clock, scheduler, QCoreApplication::applicationPid()}};

    bool remember(qint64 pid)
    {
        for (int i = 0; i < 200; ++i) {
            QCoro::waitFor(controller.rememberFocusedField(200));
            if (controller.lastTarget() && controller.lastTarget()->pid == pid)
                return true;
        }
        return false;
    }

    QList<double> insertions(int n, QString *method)
    {
        QList<double> times;
        for (int i = 0; i < n; ++i) {
            bool done = false;
            QElapsedTimer t;
            t.start();
            controller.enqueue({QStringLiteral("word "), controller.lastTarget(), false,
                                [&](const QString &m, const std::optional<QString> &) {
                                    times << t.nsecsElapsed() / 1e6;
                                    *method = m;
                                    done = true;
                                }});
            while (!done || controller.isBusy())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return times;
    }

    static void report(const QString &method, const QList<double> &v)
    {
        std::printf("request to confirmed insertion (%s): median %.1f ms, max %.1f ms over %lld\n", qPrintable(method),
                    median(v), v.isEmpty() ? 0.0 : *std::max_element(v.begin(), v.end()), qint64(v.size()));
    }

    int run(int ticks)
    {
        if (!accessibility.waitForProbe(10000) || !accessibility.isTrusted() || !frontmost.isAvailable()) {
            std::printf("needs an X display and an accessibility bus (run under with_desktop.sh)\n");
            return 1;
        }
        {
            Helper helper;
            if (!helper.start(QStringLiteral("fieldhelper")) || !remember(helper.pid))
                return 2;
            // Ticks with the focus unchanged.
            long rssAfterWarmup = 0;
            const double cpu0 = cpuMs();
            QElapsedTimer wall;
            wall.start();
            for (int i = 0; i < ticks; ++i) {
                QCoro::waitFor(controller.rememberFocusedField(200));
                if (i == 999)
                    rssAfterWarmup = bench::statusKb("VmRSS:");
            }
            const double cpu = cpuMs() - cpu0;
            std::printf("tracking ticks: %d, our CPU per tick %.3f ms, wall per tick %.3f ms\n", ticks, cpu / ticks,
                        double(wall.elapsed()) / ticks);
            std::printf("memory: VmRSS after 1,000 ticks %ld kB, after %d ticks %ld kB\n", rssAfterWarmup, ticks,
                        bench::statusKb("VmRSS:"));
            QString method;
            const QList<double> ax = insertions(20, &method);
            report(method, ax);
        }
        {
            Helper browser;
            if (!browser.start(QStringLiteral("google-chrome")) || !remember(browser.pid))
                return 3;
            QString method;
            const QList<double> v = insertions(20, &method);
            report(method, v);
        }
        return 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 36000;
    Bench bench;
    const int code = bench.run(ticks);
    return code;
}
