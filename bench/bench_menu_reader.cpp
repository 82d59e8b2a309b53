// The menu reader's cold read of another application's menu bar (the 140
// commands of the menu helper started with "--many", the cache cleared before
// each round) against the same number of bare AT-SPI name reads of the
// helper's menu items, measured in the same run. Needs a desktop with an
// accessibility bus:
//   scripts/with-desktop build/bench/bench_menu_reader [rounds=20]

#include "AtspiApplications.h"
#include "voicecommands/AppMenuActions.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#undef signals
#include <atspi/atspi.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double timedMs(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

// Every menu item below the element, in tree order.
void collectItems(AtspiAccessible *a, QList<AtspiAccessible *> &out, int depth)
{
    const gint n = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(a, i, nullptr);
        if (!child)
            continue;
        const bool item = atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_MENU_ITEM;
        if (depth < 8)
            collectItems(child, out, depth + 1);
        if (item)
            out << child;
        else
            g_object_unref(child);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int rounds = app.arguments().size() > 1 ? std::max(1, app.arguments().at(1).toInt()) : 20;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("menu reader: no display\n");
        return 0;
    }
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    helper.setProcessEnvironment(env);
    helper.start(QStringLiteral(VANTORIX_MENU_HELPER), {QStringLiteral("--many")});
    if (!helper.waitForReadyRead(60000)) {
        std::printf("menu reader: the helper did not start\n");
        return 1;
    }
    const qint64 pid = helper.processId();
    LinuxAccessibility accessibility;
    if (!accessibility.waitForProbe(10000) || atspi_init() < 0) {
        std::printf("menu reader: no accessibility bus\n");
        return 1;
    }
    SystemClock clock;
    AppMenuActions reader(AppMenuActions::Services{accessibility, clock, QCoreApplication::applicationPid(), {}});
    const std::optional<RunningApplication> target = RunningApplication{pid, QStringLiteral("Menu helper"), {}, {}, 0};
    auto coldRead = [&] {
        reader.clearCache();
        return QtConcurrent::run([&] { return reader.actions(target).size(); }).result();
    };
    QElapsedTimer wait;
    wait.start();
    AtspiAccessible *application = nullptr;
    while ((!(application = applicationOf(pid)) || coldRead() == 0) && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (!application) {
        std::printf("menu reader: the helper is not on the bus\n");
        return 1;
    }
    QList<AtspiAccessible *> items;
    collectItems(application, items, 0);

    QList<double> reads, bare;
    qsizetype commands = 0;
    for (int i = 0; i < rounds; ++i) {
        reads << timedMs([&] { commands = coldRead(); });
        bare << timedMs([&] {
            for (qsizetype k = 0; k < std::min<qsizetype>(commands, items.size()); ++k)
                g_free(atspi_accessible_get_name(items.at(k), nullptr));
        });
    }
    std::printf("cold read of %lld commands: %.1f ms against %lld bare name reads %.2f ms (medians of %d): %.1fx\n",
                qlonglong(commands), medianOf(reads), qlonglong(std::min<qsizetype>(commands, items.size())),
                medianOf(bare), rounds, medianOf(reads) / medianOf(bare));
    for (AtspiAccessible *item : std::as_const(items))
        g_object_unref(item);
    g_object_unref(application);
    helper.kill();
    helper.waitForFinished(5000);
    return 0;
}
