// The time tracker's poll on a real desktop: one poll() with the idle time,
// the window in front, its title and the site read (the accessibility call
// that reads the page goes to the accessibility layer's worker) against a
// bare XScreenSaverQueryInfo plus a read of the root's _NET_ACTIVE_WINDOW, in
// the same run, with another process's window in front. Goal: the poll costs
// at most 3× the bare reads, and the GUI thread never waits on the
// accessibility bus (the poll returns before the site arrives).
//
// Run under a virtual desktop with an accessibility bus:
//   scripts/with-desktop build/bench/bench_time_tracker [polls]

#include "analytics/core/AppTimeTracker.h"

#include "foundation/DetachedTask.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/XScreenSaverIdleTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstdio>

namespace {

qint64 benchNowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The site read as the program does it: the focused element of the
// application, asked on the accessibility layer's worker.
QCoro::Task<void> benchReadSite(LinuxAccessibility &accessibility, RunningApplication app,
                                AppTimeTracker::SiteDone done, int *answered)
{
    const std::optional<FocusedElement> found = co_await accessibility.focusedElement(app.pid, 300);
    std::optional<QString> site;
    if (found && found->element)
        site = co_await accessibility.documentURL(found->element);
    ++*answered;
    done(site);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int polls = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    QProcess helper;
    helper.start(QStringLiteral(VANTORIX_FIELD_HELPER),
                 {QStringLiteral("--class"), QStringLiteral("Notes"), QStringLiteral("--title"),
                  QStringLiteral("Notes – draft")});
    if (!helper.waitForStarted(5000) || !helper.waitForReadyRead(20000) || !helper.readLine().startsWith("ready")) {
        std::fprintf(stderr, "the field helper did not start\n");
        return 1;
    }
    QThread::msleep(500);

    LinuxFrontmostApplication frontmost;
    XScreenSaverIdleTime idle;
    LinuxAccessibility accessibility;
    accessibility.waitForProbe(10000);
    if (!frontmost.isAvailable() || !idle.isAvailable()) {
        std::fprintf(stderr, "needs an X server with the screen-saver extension\n");
        return 1;
    }
    const std::optional<RunningApplication> front = frontmost.frontmost();
    std::printf("in front: %s (pid %lld), title \"%s\"\n", qPrintable(front ? front->name : QStringLiteral("none")),
                front ? front->pid : 0LL, qPrintable(front ? frontmost.windowTitle(front->window) : QString()));

    QTemporaryDir dir;
    UserDefaults defaults;
    defaults.setBool(QStringLiteral("timeAnalyticsEnabled"), true);
    defaults.setBool(QStringLiteral("timeAnalyticsTitles"), true);
    SystemClock clock;
    QtScheduler scheduler;
    int siteAnswers = 0;
    AppTimeTracker::Services s{
        frontmost, defaults, clock, scheduler, [] { return true; }, dir.filePath(QStringLiteral("TimeSessions.json"))};
    s.idleSeconds = [&idle] { return idle.secondsSinceInput(); };
    s.windowTitle = [&frontmost](const RunningApplication &a) { return frontmost.windowTitle(a.window); };
    s.readSite = [&](const RunningApplication &a, AppTimeTracker::SiteDone done) {
        startDetached(benchReadSite(accessibility, a, std::move(done), &siteAnswers), QStringLiteral("[bench] site"));
    };
    s.activationEvents = [] { return true; };
    AppTimeTracker tracker(std::move(s));
    tracker.start();
    QElapsedTimer settle;
    settle.start();
    while (!tracker.isLoaded() && settle.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    Display *display = XOpenDisplay(nullptr);
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    auto bareRead = [&] {
        XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data);
        if (data)
            XFree(data);
    };

    QList<double> pollUs, bareUs;
    int returnedBeforeSite = 0;
    for (int i = 0; i < polls; ++i) {
        qint64 t0 = benchNowNs();
        bareRead();
        bareUs << (benchNowNs() - t0) / 1000.0;
        const int answersBefore = siteAnswers;
        t0 = benchNowNs();
        tracker.poll();
        pollUs << (benchNowNs() - t0) / 1000.0;
        if (siteAnswers == answersBefore)
            ++returnedBeforeSite;
        // The site's answer arrives on the event loop, as in the program.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QElapsedTimer drain;
    drain.start();
    while (siteAnswers < polls && drain.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const double poll = median(pollUs);
    const double bare = median(bareUs);
    std::printf("polls: %d, median poll() %.1f µs, median bare idle + active-window read %.1f µs, ratio %.2f "
                "(goal ≤ 3)\n",
                polls, poll, bare, bare > 0 ? poll / bare : 0.0);
    std::printf("poll() returned before its site answer: %d of %d; site answers: %d\n", returnedBeforeSite, polls,
                siteAnswers);
    std::printf("open session: %s, title \"%s\"\n", qPrintable(tracker.current() ? tracker.current()->app : QString()),
                qPrintable(tracker.current() ? tracker.current()->title.value_or(QString()) : QString()));
    XFree(info);
    XCloseDisplay(display);
    helper.write("quit\n");
    helper.waitForFinished(3000);
    return (bare > 0 && poll / bare <= 3.0 && returnedBeforeSite == polls) ? 0 : 2;
}
