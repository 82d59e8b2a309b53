// The take surfaces' cost while a take records and at rest, on the program's
// own wiring (FloatingSurfaces) under an X server: the bar with its level
// meter (every 0.08 s), or the screen glow (1/30 s) on the whole screen, fed a
// moving microphone level; then the bar at rest. CPU is user + system time of
// the process over the wall time; memory is VmRSS at the end and the peak.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" <build>/bench/bench_floating_surfaces [seconds=20] [feed|bar|glow|rest|glowframes]
//
// Naming one case runs that case alone (for a profiler). "glowframes" (only
// when named) paints glow frames of a moving level on a hand-driven clock
// into a 1920 x 1080 image, written straight into it as the window does and
// through a painter piece by piece, and prints the CPU time per frame.

#include "ProcessStatus.h"

#include "foundation/FoundationSettings.h"

#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/ScreenGlowModel.h"
#include "floatingbar/views/GlowWindow.h"
#include "pipeline/ContentViewModel.h"
#include "app/AppServices.h"
#include "platform/Platform.h"
#include "app/FloatingBarWiring.h"
#include "app/PipelineWiring.h"
#include "app/ServiceWiring.h"
#include "support/TakeStateDriver.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for the given time, feeding a level every 20 ms when asked.
double measure(ContentViewModel &vm, int seconds, bool feed)
{
    QTimer level;
    double t = 0;
    QObject::connect(&level, &QTimer::timeout, [&] {
        t += 0.02;
        TakeStateDriver(vm).setAudioLevel(float(0.5 + 0.4 * std::sin(t * 7) * std::sin(t * 1.3)));
    });
    if (feed)
        level.start(20);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    loop.exec();
    return 100.0 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
}

double threadCpuMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// The CPU time of one glow frame painted into a clear 1920 x 1080 image, with
// the level moving as the feed moves it, 15 frames a second.
void glowFrames(int frames)
{
    ManualClock clock;
    MemoryScreenProvider screens;
    screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1920, 1080), 25)});
    MemoryWindowSurfaces surfaces;
    ScreenGlowModel model;
    GlowWindow::Services s;
    s.model = &model;
    s.screens = &screens;
    s.surfaces = &surfaces;
    s.clock = &clock;
    GlowWindow glow(s);
    model.setOn(true);
    clock.advance(1000);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (bool straight : {true, false}) {
        double t = 0, spent = 0;
        for (int i = 0; i < frames; ++i) {
            t += 1.0 / 15;
            model.setLevel(0.5 + 0.4 * std::sin(t * 7) * std::sin(t * 1.3));
            image.fill(Qt::transparent);
            const double start = threadCpuMicroseconds();
            QPainter p(&image);
            if (!straight)
                p.setClipRect(image.rect()); // the pieces drawn by the painter
            glow.paintGlow(p, QSizeF(image.size()), 100 + t);
            p.end();
            spent += threadCpuMicroseconds() - start;
        }
        std::printf("glow frame %s: %.0f us of CPU\n", straight ? "written straight" : "through a painter",
                    spent / frames);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto runs = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    if (only == QLatin1String("glowframes")) {
        glowFrames(seconds * 15);
        return 0;
    }
    AppServices services(platform::headlessServices()); // memory settings and keychain; the windows are real
    wiring::installServices(services, true);
    UserDefaults &defaults = services.defaults();
    defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("bench@example.com"));
    ContentViewModel::Services vs;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(wiring::withApplicationServices(services, vs));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("platform %s, screen %dx%d, %d s per run\n", qPrintable(QGuiApplication::platformName()),
                screen.width(), screen.height(), seconds);

    defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("bottom"));
    wiring::FloatingSurfaces surfaces(vm, services);
    double bar = -1, glow = -1, idle = -1, feed = -1;
    if (runs("feed")) // the harness's own share: levels while no take runs
        feed = measure(vm, seconds, true);
    if (runs("bar")) {
        TakeStateDriver(vm).setIsRecording(true);
        bar = measure(vm, seconds, true);
        TakeStateDriver(vm).setIsRecording(false);
    }
    if (runs("glow")) {
        defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("glow"));
        surfaces.status->refresh();
        TakeStateDriver(vm).setIsRecording(true);
        glow = measure(vm, seconds, true);
        TakeStateDriver(vm).setIsRecording(false);
        defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("bottom"));
        surfaces.status->refresh();
    }
    if (runs("rest")) {
        measure(vm, 2, false); // the glow fades out
        idle = measure(vm, seconds, false);
    }

    if (feed >= 0)
        std::printf("level feed without a take: %.2f%% of one core\n", feed);
    if (bar >= 0)
        std::printf("bar recording: %.2f%% of one core\n", bar);
    if (glow >= 0)
        std::printf("glow recording: %.2f%% of one core\n", glow);
    if (idle >= 0)
        std::printf("bar at rest: %.2f%% of one core\n", idle);
    std::printf("VmRSS %ld kB, VmHWM %ld kB\n", bench::statusKb("VmRSS:"), bench::statusKb("VmHWM:"));
    return 0;
}
