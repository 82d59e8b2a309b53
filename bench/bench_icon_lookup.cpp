// The first application icon lookup of a run against GIO's own listing of the
// desktop entries it stands on: each measurement runs in a fresh child process
// (GIO keeps its listing for the rest of a process), over a folder of N
// generated desktop entries, alternating the two kinds. Prints the medians and
// their ratio. Usage: bench_icon_lookup [entries=300] [runs=21]

#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/LinuxSystemControl.h"
#include "platform/desktop/memory/MemoryKeySender.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "settings/AppIconLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void writeEntries(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/bench-app-%2.desktop").arg(folder).arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench App %1\nGenericName=Tool %1\n"
                                  "Comment=An application for the benchmark\nExec=true %%U\nIcon=bench-app-%1\n"
                                  "Categories=Utility;\nKeywords=bench;app;\n")
                       .arg(i)
                       .toUtf8());
    }
}

// Nanoseconds of one measurement, in a child with its own GIO state.
qint64 measureInChild(bool lookup, int argc, char **argv, const QString &entry)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        qint64 elapsed = 0;
        if (!lookup) {
            // The same process state as the lookup's: the application object
            // sets the user's locale, under which GIO reads each entry's
            // translated keys.
            QCoreApplication app(argc, argv);
            QElapsedTimer timer;
            timer.start();
            GList *all = g_app_info_get_all();
            elapsed = timer.nsecsElapsed();
            g_list_free_full(all, g_object_unref);
        } else {
            QCoreApplication app(argc, argv);
            LinuxFrontmostApplication windows;
            SimulatedDesktop desktop;
            MemoryKeySender keys(desktop);
            LinuxSystemControl system(windows, keys);
            AppIconLookup icons(system);
            QElapsedTimer timer;
            timer.start();
            icons.icon(entry);
            QEventLoop wait;
            QObject::connect(&icons, &AppIconLookup::indexReady, &wait, &QEventLoop::quit);
            if (!icons.isIndexReady())
                wait.exec();
            const bool found = icons.icon(entry).has_value();
            elapsed = found ? timer.nsecsElapsed() : -1;
        }
        [[maybe_unused]] const auto written = write(fds[1], &elapsed, sizeof elapsed);
        _exit(0);
    }
    close(fds[1]);
    qint64 elapsed = -1;
    [[maybe_unused]] const auto got = read(fds[0], &elapsed, sizeof elapsed);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return elapsed;
}

double median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : double(values[values.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    const int entries = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 21;
    QTemporaryDir root;
    writeEntries(root.filePath(QStringLiteral("share/applications")), entries);
    QDir().mkpath(root.filePath(QStringLiteral("home")));
    qputenv("XDG_DATA_DIRS", root.filePath(QStringLiteral("share")).toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qunsetenv("DISPLAY");
    const QString entry = QStringLiteral("Bench App %1").arg(entries / 2);

    std::vector<qint64> listing;
    std::vector<qint64> lookups;
    for (int i = 0; i < runs; ++i) {
        listing.push_back(measureInChild(false, argc, argv, entry));
        const qint64 lookup = measureInChild(true, argc, argv, entry);
        if (lookup < 0) {
            std::fprintf(stderr, "the lookup found no icon for \"%s\"\n", qPrintable(entry));
            return 1;
        }
        lookups.push_back(lookup);
    }
    const double base = median(listing);
    const double first = median(lookups);
    std::printf("entries %d, runs %d\n", entries, runs);
    std::printf("g_app_info_get_all alone:   %.2f ms (median)\n", base / 1e6);
    std::printf("first icon lookup:          %.2f ms (median)\n", first / 1e6);
    std::printf("ratio: %.2f (goal <= 1.2)\n", first / base);
    return 0;
}
