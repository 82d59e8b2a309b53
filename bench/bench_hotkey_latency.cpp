// Under an X server (xvfb-run -a bench_hotkey_latency [presses=200] [events=2000]):
//  1. from an XTest press of the fn key's stand-in to the hot-key manager's
//     start callback, as the running program has it (the X11 key grabber, the
//     manager, no take behind the callback): median and p95 of the presses;
//  2. the CPU time of one raw key event handled while no take runs (a plain
//     key pressed and released, read and passed to the idle manager).

#include "ProcessStatus.h"

#include "hotkeys/HotkeyManager.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/VoiceTakeModel.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/hotkeys/linux/LinuxHotkeyGrabber.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

class IdleTakeModel : public VoiceTakeModel {
public:
    bool isAvailable() const override { return true; }
    bool isActiveRecordingMode() const override { return false; }
    bool chatModeEnabled() const override { return true; }
    void setChatModeEnabled(bool) override {}
    bool isRecording() const override { return false; }
    bool isTranscribing() const override { return false; }
    void setActiveTranslation(const std::optional<TakeTranslation> &) override {}
    void setCurrentRecordingMode(RecordingMode) override {}
    void showToast(const QString &, ToastType, double) override {}
};

double threadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.at(size_t(p * double(v.size() - 1) + 0.5));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int presses = argc > 1 ? std::atoi(argv[1]) : 200;
    const int events = argc > 2 ? std::atoi(argv[2]) : 2000;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "no X display (run under xvfb-run -a)\n");
        return 2;
    }
    ManualClock clock; // the resolution delay and the watchdog wait for the benchmark
    UserDefaults defaults;
    NotificationCenter notifications;
    LinuxHotkeyGrabber grabber(clock, {});
    if (!grabber.isValid()) {
        std::fprintf(stderr, "the X server lacks XInput 2.2 or XKB\n");
        return 2;
    }
    VoiceHotkeyStore shortcuts(defaults);
    HotkeyManager manager({grabber, shortcuts, defaults, notifications, clock});
    manager.setViewModel(std::make_shared<IdleTakeModel>());
    QElapsedTimer timer;
    qint64 startedAt = -1;
    QObject::connect(&manager, &HotkeyManager::startRecordingRequested, &manager,
                     [&] { startedAt = timer.nsecsElapsed(); });
    timer.start();

    // The key the grabber was given as the function key's stand-in.
    const KeyCode fn = XKeysymToKeycode(dpy, LinuxHotkeyGrabber::Options{}.functionKeysym);
    if (fn == 0) {
        std::fprintf(stderr, "the X server's key map has no key for the function key's stand-in\n");
        return 2;
    }
    // Every wait is bounded: a press that never starts a take ends the run.
    constexpr qint64 kWaitMs = 5000;
    std::vector<double> latencies;
    for (int i = 0; i < presses + 10; ++i) {
        startedAt = -1;
        const qint64 pressedAt = timer.nsecsElapsed();
        XTestFakeKeyEvent(dpy, fn, 1, CurrentTime);
        XFlush(dpy);
        QElapsedTimer waited;
        waited.start();
        while (startedAt < 0 && waited.elapsed() < kWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (startedAt < 0) {
            XTestFakeKeyEvent(dpy, fn, 0, CurrentTime);
            XCloseDisplay(dpy);
            std::fprintf(stderr, "press %d: no take started within %lld ms\n", i, kWaitMs);
            return 1;
        }
        if (i >= 10)
            latencies.push_back(double(startedAt - pressedAt) / 1e6);
        XTestFakeKeyEvent(dpy, fn, 0, CurrentTime);
        XSync(dpy, 0);
        waited.restart();
        while (manager.isRecordingActive() && waited.elapsed() < kWaitMs) {
            QCoreApplication::processEvents();
            clock.advance(200);
        }
        if (manager.isRecordingActive()) {
            XCloseDisplay(dpy);
            std::fprintf(stderr, "press %d: the take did not end within %lld ms\n", i, kWaitMs);
            return 1;
        }
    }
    std::printf("press to start callback: median %.3f ms, p95 %.3f ms, max %.3f ms (%d presses)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0), presses);

    // Raw events while idle: queue a batch first, then time only their handling.
    const KeyCode key = XKeysymToKeycode(dpy, XK_a);
    for (int i = 0; i < events / 2; ++i) {
        XTestFakeKeyEvent(dpy, key, 1, CurrentTime);
        XTestFakeKeyEvent(dpy, key, 0, CurrentTime);
    }
    XSync(dpy, 0);
    int seen = 0;
    grabber.addKeyDownMonitor([&](const KeyDownEvent &) { ++seen; });
    const double cpu0 = threadCpuUs();
    QElapsedTimer wall;
    wall.start();
    while (seen < events / 2 && wall.elapsed() < 10000)
        grabber.processPendingEvents();
    const double cpu = threadCpuUs() - cpu0;
    std::printf("idle raw key events: %d handled, %.2f us of CPU per event (reading included)\n", events,
                cpu / double(events));
    std::printf("RSS %ld kB\n", bench::statusKb("VmRSS:"));
    XCloseDisplay(dpy);
    return 0;
}
