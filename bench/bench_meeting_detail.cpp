// The meeting detail view of a two-hour meeting (3,000 transcript segments,
// 20,000 words, notes and key points) from its making to the first paint,
// against a QPlainTextEdit given the same transcript text in the same run,
// offscreen (goal: at most 1.5×). Each measure is the median of its
// repeats, the sides interleaved.
//
//   bench_meeting_detail [repeats=9]

#include "app/AppServices.h"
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

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double detailOnce(const MeetingsViewServices &services, const VantorixMeeting &meeting)
{
    QElapsedTimer timer;
    timer.start();
    MeetingDetailView view(services, meeting);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // Shown without its fetch: the list's copy already holds the segments.
    view.model().close();
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    return timer.nsecsElapsed() / 1e6;
}

double plainOnce(const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setPlainText(text);
    edit.resize(720, 680);
    edit.setAttribute(Qt::WA_DontShowOnScreen);
    edit.show();
    QCoreApplication::processEvents();
    edit.repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UserDefaults::installStandard(std::make_shared<UserDefaults>());
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    AppServices services;
    const MeetingsViewServices view{
        services.meetings(),
        services.api(),
        services.scheduler(),
        []() -> UserDefaults & { return UserDefaults::standard(); },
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
    QList<double> detail, plain;
    for (int i = 0; i < repeats; ++i) {
        detail << detailOnce(view, meeting);
        plain << plainOnce(*meeting.transcript);
    }
    const double d = median(detail), p = median(plain);
    std::printf("meeting detail view, %d segments, %d words, to first paint: %.2f ms\n", kSegments, kWords, d);
    std::printf("QPlainTextEdit, the same transcript, to first paint:          %.2f ms\n", p);
    std::printf("ratio: %.2fx (goal: at most 1.5x)\n", p > 0 ? d / p : 0.0);
    return 0;
}
