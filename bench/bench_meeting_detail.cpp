// The meeting detail view of a two-hour meeting (3,000 transcript segments,
// 20,000 words, notes and key points) from its making to the first paint,
// against a QPlainTextEdit given the same transcript text in the same run,
// offscreen (goal: at most 1.5×). Each measure is the median of its
// repeats, the sides interleaved; the process's CPU time is printed beside
// the wall time (on a loaded machine the wall time mostly measures the wait
// for a core).
//
//   bench_meeting_detail [repeats=9]

#include "app/AppServices.h"
#include "platform/Platform.h"
#include "meetings/MeetingsViewServices.h"
#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingDetailView.h"
#include "transcription/TranscriptionModel.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kSegments = 3000;
constexpr int kWords = 20000;

VantorixMeeting twoHourMeeting()
{
    VantorixMeeting m;
    m.id = QStringLiteral("m-bench");
    m.title = QStringLiteral("Quarterly planning");
    m.platform = QStringLiteral("zoom");
    m.platform_name = QStringLiteral("Zoom");
    m.source = QStringLiteral("notetaker");
    m.status = QStringLiteral("done");
    m.created_at = QStringLiteral("2026-01-05T09:00:00Z");
    m.duration_seconds = 7200;
    m.summary = QStringLiteral("The team went through the quarter's plan and agreed on the order of the work.");
    m.key_points = {QStringLiteral("Ship the mobile client first"), QStringLiteral("Hire two engineers"),
                    QStringLiteral("Review the budget in March")};
    m.next_steps = {VantorixMeetingNextStep{QStringLiteral("Write the plan"), QStringLiteral("Ann"), std::nullopt}};
    const QStringList speakers{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Chen")};
    const QStringList vocabulary{QStringLiteral("we"),       QStringLiteral("should"), QStringLiteral("ship"),
                                 QStringLiteral("the"),      QStringLiteral("client"), QStringLiteral("before"),
                                 QStringLiteral("planning"), QStringLiteral("budget"), QStringLiteral("review")};
    QList<VantorixMeetingSegment> segments;
    int word = 0;
    for (int i = 0; i < kSegments; ++i) {
        const int count = kWords / kSegments + (i < kWords % kSegments ? 1 : 0);
        QStringList words;
        for (int w = 0; w < count; ++w)
            words << vocabulary.at(word++ % vocabulary.size());
        segments << VantorixMeetingSegment{speakers.at(i % speakers.size()), i * 2.4, i * 2.4 + 2.3,
                                           words.join(QLatin1Char(' ')) + QLatin1Char('.')};
    }
    m.segments = segments;
    QStringList lines;
    for (const VantorixMeetingSegment &s : segments)
        lines << *s.speaker + QStringLiteral(": ") + s.text;
    m.transcript = lines.join(QLatin1Char('\n'));
    return m;
}

// Wall and CPU milliseconds of one side's pass.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template<typename Pass>
Cost measured(Pass pass)
{
    const double cpu = processCpuMs();
    QElapsedTimer timer;
    timer.start();
    pass();
    return {double(timer.nsecsElapsed()) / 1e6, processCpuMs() - cpu};
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void detailOnce(const MeetingsViewServices &services, const VantorixMeeting &meeting)
{
    MeetingDetailView view(services, meeting);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // Shown without its fetch: the list's copy already holds the segments.
    view.model().close();
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
}

void plainOnce(const QString &text)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setPlainText(text);
    edit.resize(720, 680);
    edit.setAttribute(Qt::WA_DontShowOnScreen);
    edit.show();
    QCoreApplication::processEvents();
    edit.repaint();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    // Memory settings and secrets on the system clock; no platform layer.
    platform::Services core = platform::headlessServices();
    core.layers = {};
    AppServices services(std::move(core));
    const MeetingsViewServices view{
        services.meetings(),
        services.api(),
        services.scheduler(),
        [&services]() -> UserDefaults & { return services.defaults(); },
        [] { return meetingrules::LabelContext{QDateTime::currentDateTime()}; },
        [] { return QList<TranscriptionModel>(); },
        [](const QUrl &) { return false; },
        [] { return std::optional<QString>(); },
        [](const QString &) {},
        [] { return QString(); },
        [] { return QString(); },
        [](const QString &) {},
        [](const QString &) {},
    };
    const VantorixMeeting meeting = twoHourMeeting();
    QList<double> detailWall, detailCpu, plainWall, plainCpu;
    for (int i = 0; i < repeats; ++i) {
        const Cost d = measured([&] { detailOnce(view, meeting); });
        const Cost p = measured([&] { plainOnce(*meeting.transcript); });
        detailWall << d.wall;
        detailCpu << d.cpu;
        plainWall << p.wall;
        plainCpu << p.cpu;
    }
    const double dw = median(detailWall), pw = median(plainWall), dc = median(detailCpu), pc = median(plainCpu);
    std::printf("meeting detail view, %d segments, %d words, to first paint: %.2f ms wall, %.2f ms CPU\n", kSegments,
                kWords, dw, dc);
    std::printf("QPlainTextEdit, the same transcript, to first paint:          %.2f ms wall, %.2f ms CPU\n", pw, pc);
    std::printf("ratio: %.2fx wall, %.2fx CPU (goal: at most 1.5x)\n", pw > 0 ? dw / pw : 0.0, pc > 0 ? dc / pc : 0.0);
    return 0;
}
