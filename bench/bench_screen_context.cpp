// Screen context's costs as ratios to bare baselines measured in the same run:
//  - text recognition of a dense 1800×1169 frame (the program's recogniser,
//    one thread) against the tesseract command on the same image with one
//    thread, in wall time and in CPU time (every thread of each), and this
//    process's peak memory growth during it;
//  - one hover inspector query (the element under a point with every field
//    read) against one bare GetAccessibleAtPoint in the same window;
//  - the accessibility text walk of a window of 2,000 labels against 2,000
//    bare AT-SPI name reads of the same labels.
// The two last need a desktop with an accessibility bus; run all under it:
//   scripts/with-desktop build/bench/bench_screen_context [rounds=20] [--accessibility]
// (--accessibility: the last two only). The labels' window is this program started again with "--labels 2000".

#include "AtspiApplications.h"
#include "ProcessStatus.h"

#include "screencontext/AccessibilityTextWalk.h"
#include "screencontext/HoverElementQuery.h"

#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/TesseractRecognizer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#undef signals
#include <atspi/atspi.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

namespace {

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// User and system time of this process (every thread) or of its ended children.
double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double timedMs(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

// A page of small dense text, as a screen of documents shows it.
QImage denseFrame()
{
    QImage image(1800, 1169, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::black);
    const QStringList words = QStringLiteral("the quarterly report lists milk bread dentist nine seven invoices "
                                             "travel budget meeting notes screen context capture window label "
                                             "field password selected text accessibility recognition")
                                  .split(QLatin1Char(' '));
    int n = 0;
    for (int column = 0; column < 3; ++column)
        for (int y = 24; y < image.height() - 8; y += 22) {
            QString line;
            while (line.size() < 62)
                line += words.at((n++ * 7) % words.size()) + QLatin1Char(' ');
            p.drawText(20 + column * 600, y, line);
        }
    return image;
}

void recognitionBench(int rounds)
{
    const QImage frame = denseFrame();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("frame.png"));
    frame.save(png);
    TesseractRecognizer recognizer;
    const long rssBefore = bench::statusKb("VmRSS:");
    recognizer.recognize(frame, 0.012); // the engine's loading is not measured
    QList<double> ours, command, oursCpu, commandCpu;
    int lines = 0;
    for (int i = 0; i < rounds; ++i) {
        const double selfBefore = cpuMs(RUSAGE_SELF);
        ours << timedMs([&] { lines = int(recognizer.recognize(frame, 0.012).observations.size()); });
        oursCpu << cpuMs(RUSAGE_SELF) - selfBefore;
        const double childrenBefore = cpuMs(RUSAGE_CHILDREN);
        command << timedMs([&] {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("tesseract"),
                    {png, dir.filePath(QStringLiteral("out")), QStringLiteral("-l"), QStringLiteral("eng"),
                     QStringLiteral("--oem"), QStringLiteral("1"), QStringLiteral("quiet")});
            p.waitForFinished(120000);
        });
        commandCpu << cpuMs(RUSAGE_CHILDREN) - childrenBefore;
    }
    const long peak = bench::statusKb("VmHWM:");
    std::printf("recognition: %d lines; ours %.1f ms, tesseract command %.1f ms (medians of %d): %.2fx; "
                "CPU ours %.1f ms, command %.1f ms: %.2fx; peak %ld kB, %ld kB above the resident set before\n",
                lines, medianOf(ours), medianOf(command), rounds, medianOf(ours) / medianOf(command), medianOf(oursCpu),
                medianOf(commandCpu), medianOf(oursCpu) / medianOf(commandCpu), peak, peak - rssBefore);
}

void collectLabels(AtspiAccessible *a, QList<AtspiAccessible *> &out, int depth)
{
    const gint n = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(a, i, nullptr);
        if (!child)
            continue;
        if (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_LABEL) {
            out << child;
        } else {
            if (depth < 20)
                collectLabels(child, out, depth + 1);
            g_object_unref(child);
        }
    }
}

void accessibilityBench(int rounds, int labels)
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--labels"), QString::number(labels)});
    if (!helper.waitForReadyRead(60000)) {
        std::printf("accessibility: the labels' window did not start\n");
        return;
    }
    const qint64 pid = helper.processId();
    LinuxAccessibility accessibility;
    QElapsedTimer wait;
    wait.start();
    while (!accessibility.isTrusted() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (atspi_init() < 0) {
        std::printf("accessibility: no accessibility bus\n");
        return;
    }
    AtspiAccessible *app = nullptr;
    while (!(app = applicationOf(pid)) && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (!app) {
        std::printf("accessibility: the labels' window is not on the bus\n");
        return;
    }
    AtspiAccessible *window = atspi_accessible_get_child_at_index(app, 0, nullptr);
    AtspiComponent *component = atspi_accessible_get_component_iface(window);
    AtspiRect *extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    const QPoint point(extents->x + 30, extents->y + 12); // on the first label
    g_free(extents);

    QList<double> bareHits, queries;
    int fields = 0;
    for (int i = 0; i < rounds; ++i) {
        bareHits << timedMs([&] {
            AtspiAccessible *hit = atspi_component_get_accessible_at_point(component, point.x(), point.y(),
                                                                           ATSPI_COORD_TYPE_SCREEN, nullptr);
            if (hit)
                g_object_unref(hit);
        });
        queries << timedMs([&] {
            accessibility.readTree([&](AccessibleTree &tree) {
                const auto info = hoverquery::inspectElement(tree, pid, QPointF(point));
                fields = info ? int(info->allAttributes.size()) : -1;
            });
        });
    }
    std::printf("inspector query: %.2f ms (%d attributes) against a bare GetAccessibleAtPoint %.2f ms "
                "(medians of %d): %.2fx\n",
                medianOf(queries), fields, medianOf(bareHits), rounds, medianOf(queries) / medianOf(bareHits));
    // The pointer moving: each query on another label than the one before
    // (the toolkit's own hit test costs more on the second, the 41st of the
    // window's children), against bare hit tests moving the same way.
    const QPoint next(point.x(), point.y() + 20); // on the label below
    QList<double> moving, bareMoving;
    for (int i = 0; i < 2 * rounds; ++i) {
        const QPoint at = i % 2 ? next : point;
        bareMoving << timedMs([&] {
            AtspiAccessible *hit = atspi_component_get_accessible_at_point(component, at.x(), at.y(),
                                                                           ATSPI_COORD_TYPE_SCREEN, nullptr);
            if (hit)
                g_object_unref(hit);
        });
    }
    for (int i = 0; i < 2 * rounds; ++i)
        moving << timedMs([&] {
            accessibility.readTree([&](AccessibleTree &tree) {
                const auto info = hoverquery::inspectElement(tree, pid, QPointF(i % 2 ? next : point));
                fields = info ? int(info->allAttributes.size()) : -1;
            });
        });
    auto meanOf = [](const QList<double> &values) {
        return values.isEmpty() ? 0 : std::accumulate(values.cbegin(), values.cend(), 0.0) / values.size();
    };
    std::printf("inspector query, the pointer moving between two labels: %.2f ms (%d attributes) against bare hit "
                "tests moving alike %.2f ms (means of %d): %.2fx\n",
                meanOf(moving), fields, meanOf(bareMoving), 2 * rounds, meanOf(moving) / meanOf(bareMoving));

    QList<AtspiAccessible *> found;
    collectLabels(window, found, 0);
    QList<double> bareReads, walks;
    qsizetype walked = 0;
    for (int i = 0; i < std::max(3, rounds / 4); ++i) {
        bareReads << timedMs([&] {
            for (AtspiAccessible *label : std::as_const(found))
                g_free(atspi_accessible_get_name(label, nullptr));
        });
        walks << timedMs([&] {
            accessibility.readTree([&](AccessibleTree &tree) {
                walked = textwalk::accessibilityText(tree, pid, QStringLiteral("labels")).value_or(QString()).size();
            });
        });
    }
    std::printf("text walk of %lld labels: %.1f ms (%lld characters) against %lld bare name reads %.1f ms "
                "(medians): %.2fx\n",
                qlonglong(labels), medianOf(walks), qlonglong(walked), qlonglong(found.size()), medianOf(bareReads),
                medianOf(walks) / medianOf(bareReads));
    for (AtspiAccessible *label : std::as_const(found))
        g_object_unref(label);
    g_object_unref(component);
    g_object_unref(window);
    g_object_unref(app);
    helper.kill();
    helper.waitForFinished(5000);
}

int labelsWindow(int count)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Labels"));
    auto *grid = new QGridLayout(&window);
    grid->setSpacing(0);
    for (int i = 0; i < count; ++i)
        grid->addWidget(new QLabel(QStringLiteral("label %1").arg(i), &window), i / 40, i % 40);
    window.show();
    QTimer::singleShot(500, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("--labels"))
        return labelsWindow(args.at(2).toInt());
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 20;
    // "--accessibility" alone: the query and the walk without the recognition.
    if (!args.contains(QLatin1String("--accessibility")))
        recognitionBench(rounds);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        std::printf("accessibility: no display\n");
    else
        accessibilityBench(rounds, 2000);
    return 0;
}
