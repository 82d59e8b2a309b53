#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "calls/MeetingDetector.h"
#include "calls/CallsSettings.h"

#include "api/MeetingRecords.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {

const audioprocesses::Target kDetectedZoom{600, QStringLiteral("us.zoom.xos")};
const audioprocesses::Target kDetectedTeams{700, QStringLiteral("com.microsoft.teams2")};
const audioprocesses::Target kFrontBrowser{800, QStringLiteral("firefox-esr")};
using DetectorSamples = QList<QPair<double, bool>>;

QCoro::Task<void> nothingToRefresh()
{
    co_return;
}

QCoro::Task<bool> notetakerAnswer(bool sent)
{
    co_return sent;
}

QJsonObject upcomingJson(const QString &platform, const QString &url, const QString &startsAt,
                         const std::optional<QString> &endsAt = std::nullopt)
{
    QJsonObject o{{"calendar_provider", "google"}, {"event_id", url},          {"title", "Planning"},
                  {"starts_at", startsAt},         {"meeting_url", url},       {"platform", platform},
                  {"platform_name", platform},     {"attendees", QJsonArray()}};
    if (endsAt)
        o.insert("ends_at", *endsAt);
    return o;
}

struct DetectorRig {
    const QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    platform::MemoryServices platform;
    QStringList prompts;
    QList<MeetingDetector::Prompt> shown;
    QList<CallRecorder::Call> recorded;
    QStringList cards;
    QStringList dismissed;
    QStringList openedPages;
    QStringList notetakerSentTo;
    std::optional<QString> clipboard;
    QList<VantorixUpcomingMeeting> events;
    QList<VantorixMeeting> meetings;
    int upcomingRefreshes = 0, meetingRefreshes = 0;
    bool recording = false;
    bool recordingStarts = true;
    bool notetakerJoins = true;
    // Each prompt's "Record here" is pressed.
    bool pressRecord = true;
    // What the detector's own tick samples (none set: nobody, no tab).
    std::function<MeetingDetector::Sample()> sampler;
    int samplesTaken = 0;
    // How long a quiet sample holds (-1: until announced); 0: no rest.
    qint64 holdsMs = 0;
    std::unique_ptr<MeetingDetector> detector;

    DetectorRig()
    {
        platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), true);
        platform.defaults().setBool(QStringLiteral("has_completed_onboarding"), true);
        platform.clock().setNow(start);
        make();
    }
    void make()
    {
        MeetingDetector::Parts parts;
        parts.defaults = &platform.defaults();
        parts.clock = &platform.clock();
        parts.scheduler = &platform.clock();
        parts.sample = [this](std::function<void(MeetingDetector::Sample)> done) {
            ++samplesTaken;
            done(sampler ? sampler() : MeetingDetector::Sample{});
        };
        parts.quietFor = [this]() -> std::optional<qint64> {
            if (holdsMs < 0)
                return std::nullopt;
            return holdsMs;
        };
        parts.isRecording = [this] { return recording; };
        parts.showPrompt = [this](const MeetingDetector::Prompt &p) {
            prompts << p.title;
            shown << p;
            if (pressRecord)
                p.record();
        };
        parts.record = [this](const CallRecorder::Call &c) {
            recorded << c;
            return recordingStarts;
        };
        parts.postCard = [this](const MeetingDetector::Card &card) {
            cards << card.message;
            return QString::number(cards.size());
        };
        parts.dismissCard = [this](const QString &id) { dismissed << cards.at(id.toInt() - 1); };
        parts.openMeetingsPage = [this](const QString &askedCall) { openedPages << askedCall; };
        parts.clipboardText = [this] { return clipboard; };
        parts.refreshUpcoming = [this] {
            ++upcomingRefreshes;
            return nothingToRefresh();
        };
        parts.upcoming = [this] { return events; };
        parts.refreshMeetings = [this] {
            ++meetingRefreshes;
            return nothingToRefresh();
        };
        parts.meetings = [this] { return meetings; };
        parts.sendNotetaker = [this](QString url) {
            notetakerSentTo << url;
            return notetakerAnswer(notetakerJoins);
        };
        detector = std::make_unique<MeetingDetector>(std::move(parts));
    }
    QDateTime at(double seconds) const { return start.addMSecs(qint64(seconds * 1000)); }
    // Samples at the given seconds from the start: on the microphone or not.
    void samples(const QList<QPair<double, bool>> &at, const audioprocesses::Target &app = kDetectedZoom)
    {
        for (const auto &[seconds, on] : at) {
            detector->evaluate(on ? QList<audioprocesses::Target>{app} : QList<audioprocesses::Target>{},
                               this->at(seconds));
            settle();
        }
    }
    // One sample with the browser in front showing `url`.
    void tab(double seconds, const QString &url, QList<audioprocesses::Target> microphone = {})
    {
        detector->evaluate(MeetingDetector::Sample{microphone, url, kFrontBrowser}, at(seconds));
        settle();
    }
    // The queued steps (calendar, offer) run.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

class MeetingDetectorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void callStates_data()
    {
        QTest::addColumn<DetectorSamples>("samples");
        QTest::addColumn<int>("offers");
        QTest::addColumn<bool>("inCall");
        using S = DetectorSamples;
        QTest::newRow("one tick on") << S{{0, true}, {4, false}} << 0 << false;
        QTest::newRow("2.9 s on") << S{{0, true}, {2.9, true}} << 0 << false;
        QTest::newRow("3 s on") << S{{0, true}, {3, true}} << 1 << true;
        QTest::newRow("off 299 s and back")
            << S{{0, true}, {4, true}, {8, false}, {307, true}, {311, true}} << 1 << true;
        QTest::newRow("off 300 s ends the call") << S{{0, true}, {4, true}, {8, false}, {308, false}} << 1 << false;
        QTest::newRow("a new call after the end")
            << S{{0, true}, {4, true}, {8, false}, {308, false}, {312, true}, {316, true}} << 2 << true;
    }
    void callStates()
    {
        QFETCH(DetectorSamples, samples);
        QFETCH(int, offers);
        QFETCH(bool, inCall);
        DetectorRig rig;
        rig.samples(samples);
        QCOMPARE(rig.prompts.size(), offers);
        QCOMPARE(rig.upcomingRefreshes, offers); // no tab seen: the calendar is asked at each call start
        QCOMPARE(rig.detector->calls().value(kDetectedZoom.identity).inCall, inCall);
        if (offers > 0) {
            QCOMPARE(rig.prompts.first(), QStringLiteral("In a Zoom call?"));
            QCOMPARE(rig.recorded.first().platform, QStringLiteral("zoom"));
            QCOMPARE(rig.recorded.first().app, std::optional(kDetectedZoom));
        }
    }

    void noOfferWhileRecording()
    {
        DetectorRig rig;
        rig.recording = true;
        rig.samples({{0, true}, {4, true}});
        QVERIFY(rig.prompts.isEmpty());
    }

    // The asked map outlives a relaunch and forgets entries after three hours.
    void askedIsKeptAcrossARelaunch()
    {
        DetectorRig rig;
        const QDateTime now = rig.platform.clock().now();
        rig.detector->markAsked(QStringLiteral("zoom:123"), now);
        QVERIFY(rig.detector->recentlyAsked(QStringLiteral("zoom:123"), now.addSecs(599), 600));
        QVERIFY(!rig.detector->recentlyAsked(QStringLiteral("zoom:123"), now.addSecs(600), 600));
        rig.make(); // a relaunch
        QVERIFY(rig.detector->recentlyAsked(QStringLiteral("zoom:123"), now.addSecs(10799), 10800));
        rig.detector->markAsked(QStringLiteral("zoom:456"), now.addSecs(10800));
        QVERIFY(!rig.detector->asked().contains(QStringLiteral("zoom:123")));
        // One value that is no number: nothing is taken.
        rig.platform.defaults().set(callssettings::kMeetingDetectionAsked,
                                    QVariantMap{{"a", 1.0}, {"b", QStringLiteral("x")}});
        rig.make();
        QVERIFY(rig.detector->asked().isEmpty());
    }

    // A link in the tab in front is offered with no call application; the
    // same meeting is not offered again for three hours, also after a relaunch.
    void aTabIsOfferedOncePerMeeting()
    {
        DetectorRig rig;
        rig.pressRecord = false;
        rig.tab(0, QStringLiteral("https://meet.google.com/abc-defg-hij?authuser=0"));
        QCOMPARE(rig.prompts, QStringList{"In a Google Meet call?"});
        QCOMPARE(rig.meetingRefreshes, 1);
        QCOMPARE(rig.shown.first().site, std::optional<QString>("meet.google.com"));
        QCOMPARE(rig.shown.first().app, std::optional(kFrontBrowser));
        // "Record here" records the browser's sound for that meeting.
        rig.shown.first().record();
        QCOMPARE(rig.recorded.size(), 1);
        QCOMPARE(rig.recorded.first().platform, QStringLiteral("google_meet"));
        QCOMPARE(rig.recorded.first().meetingURL, std::optional<QString>("https://meet.google.com/abc-defg-hij"));
        QCOMPARE(rig.recorded.first().app, std::optional(kFrontBrowser));
        QCOMPARE(rig.cards, QStringList{"Recording. Let the others know."});

        rig.tab(4, QStringLiteral("https://meet.google.com/abc-defg-hij"));
        rig.tab(10799, QStringLiteral("https://meet.google.com/abc-defg-hij"));
        rig.make(); // a relaunch
        rig.tab(10799, QStringLiteral("https://meet.google.com/abc-defg-hij"));
        QCOMPARE(rig.prompts.size(), 1);
        rig.tab(10800, QStringLiteral("https://meet.google.com/abc-defg-hij"));
        QCOMPARE(rig.prompts.size(), 2);
        // No link in the tab: nothing.
        rig.tab(10900, QStringLiteral("https://example.com/meet.google.com/abc-defg-hij"));
        QCOMPARE(rig.prompts.size(), 2);
    }

    // The windows of a tab and a call: 10 minutes since the last offer for a
    // call, three hours for a tab.
    void aTabAndItsCall_data()
    {
        QTest::addColumn<double>("askedAgo"); // seconds before the tab was seen; negative: never
        QTest::addColumn<int>("tabOffers");
        QTest::addColumn<int>("callOffers");
        QTest::newRow("the tab offers; the call 30 s later does not") << -1.0 << 1 << 0;
        QTest::newRow("asked an hour ago: no tab offer, the call offers") << 3600.0 << 0 << 1;
        QTest::newRow("asked 9 minutes ago: neither") << 540.0 << 0 << 0;
    }
    void aTabAndItsCall()
    {
        QFETCH(double, askedAgo);
        QFETCH(int, tabOffers);
        QFETCH(int, callOffers);
        DetectorRig rig;
        rig.pressRecord = false;
        const QString url = QStringLiteral("https://us02web.zoom.us/j/4155550100?pwd=x");
        const QString key = MeetingLink::detect(url)->key;
        if (askedAgo >= 0)
            rig.detector->markAsked(key, rig.at(-askedAgo));
        rig.tab(0, url);
        QCOMPARE(rig.prompts.size(), tabOffers);
        QCOMPARE(rig.detector->seen().size(), 1);
        rig.samples({{26, true}, {30, true}});
        QCOMPARE(rig.prompts.size(), tabOffers + callOffers);
        QCOMPARE(rig.upcomingRefreshes, 0); // a tab of the platform was seen: no calendar
        if (callOffers) {
            rig.shown.last().record();
            QCOMPARE(rig.recorded.last().meetingURL, std::optional(MeetingLink::detect(url)->url));
            QCOMPARE(rig.recorded.last().app, std::optional(kDetectedZoom));
        }
    }

    // A tab seen more than 10 minutes before the call is forgotten.
    void tabsAreForgottenAfterTenMinutes()
    {
        DetectorRig rig;
        rig.pressRecord = false;
        rig.tab(0, QStringLiteral("https://zoom.us/j/4155550100"));
        rig.samples({{601, false}});
        QVERIFY(rig.detector->seen().isEmpty());
    }

    // Calendar events of the call's platform: from 10 minutes before their start to their end.
    void calendarLinks_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("key"); // empty: no link
        const QString teams = "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0";
        const QString teamsKey = MeetingLink::detect(teams)->key;
        // Now is 10:00.
        QTest::newRow("starts in 8 minutes")
            << upcomingJson("teams", teams, "2026-01-05T10:08:00Z") << "teams" << teamsKey;
        QTest::newRow("starts in 10 minutes")
            << upcomingJson("teams", teams, "2026-01-05T10:10:00Z") << "teams" << teamsKey;
        QTest::newRow("starts in 11 minutes") << upcomingJson("teams", teams, "2026-01-05T10:11:00Z") << "teams"
                                              << "";
        QTest::newRow("no end: an hour") << upcomingJson("teams", teams, "2026-01-05T09:00:00.000Z") << "teams"
                                         << teamsKey;
        QTest::newRow("no end: past the hour") << upcomingJson("teams", teams, "2026-01-05T08:59:59Z") << "teams"
                                               << "";
        QTest::newRow("an end that does not parse: an hour")
            << upcomingJson("teams", teams, "2026-01-05T09:30:00Z", "soon") << "teams" << teamsKey;
        QTest::newRow("ended") << upcomingJson("teams", teams, "2026-01-05T09:00:00Z", "2026-01-05T09:59:00Z")
                               << "teams"
                               << "";
        QTest::newRow("another platform") << upcomingJson("teams", teams, "2026-01-05T10:00:00Z") << "zoom"
                                          << "";
        QTest::newRow("a start that does not parse") << upcomingJson("teams", teams, "2026-01-05") << "teams"
                                                     << "";
        QTest::newRow("an unknown link: keyed by the platform")
            << upcomingJson("teams", "https://intranet.example/call/7", "2026-01-05T10:00:00Z") << "teams"
            << "teams:https://intranet.example/call/7";
    }
    void calendarLinks()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QString, platform);
        QFETCH(QString, key);
        DetectorRig rig;
        const auto link = MeetingDetector::calendarLink({VantorixUpcomingMeeting::fromJson(event)}, platform,
                                                        rig.start);
        QCOMPARE(link ? link->key : QString(), key);
    }

    // A Teams call with an event of the calendar offers the event's meeting;
    // without one it offers notes for the call.
    void aCallWithTheCalendar()
    {
        DetectorRig rig;
        rig.pressRecord = false;
        const QString teams = "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0";
        rig.events = {VantorixUpcomingMeeting::fromJson(upcomingJson("teams", teams, "2026-01-05T10:08:00Z"))};
        rig.samples({{0, true}, {4, true}}, kDetectedTeams);
        QCOMPARE(rig.upcomingRefreshes, 1);
        QCOMPARE(rig.prompts, QStringList{"In a Teams call?"});
        rig.shown.last().record();
        QCOMPARE(rig.recorded.last().meetingURL, std::optional(MeetingLink::detect(teams)->url));
        QVERIFY(rig.detector->asked().contains(MeetingLink::detect(teams)->key));

        // Without the event: notes for the call, no link, nothing marked.
        DetectorRig alone;
        alone.pressRecord = false;
        alone.samples({{0, true}, {4, true}}, kDetectedTeams);
        QCOMPARE(alone.prompts, QStringList{"In a Teams call?"});
        alone.shown.last().record();
        QCOMPARE(alone.recorded.last().meetingURL, std::nullopt);
        QCOMPARE(alone.recorded.last().appName, std::optional<QString>("Teams"));
        QVERIFY(alone.detector->asked().isEmpty());
    }

    // A meeting the service already has, active, is not offered; the key still counts as asked.
    void aCoveredMeetingIsNotOffered_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("offered");
        QTest::newRow("joining") << "joining" << false;
        QTest::newRow("processing") << "processing" << false;
        QTest::newRow("done") << "done" << true;
        QTest::newRow("failed") << "failed" << true;
    }
    void aCoveredMeetingIsNotOffered()
    {
        QFETCH(QString, status);
        QFETCH(bool, offered);
        DetectorRig rig;
        rig.pressRecord = false;
        VantorixMeeting m;
        m.id = QStringLiteral("m1");
        m.meeting_url = QStringLiteral("https://zoom.us/j/4155550100");
        m.status = status;
        rig.meetings = {m};
        rig.tab(0, QStringLiteral("https://us02web.zoom.us/j/4155550100?pwd=abc"));
        QCOMPARE(rig.prompts.size(), offered ? 1 : 0);
        QVERIFY(rig.detector->asked().contains(MeetingLink::detect(m.meeting_url)->key));
    }

    void noPromptOfEitherKindWhileRecording()
    {
        DetectorRig rig;
        rig.recording = true;
        rig.tab(0, QStringLiteral("https://meet.google.com/abc-defg-hij"));
        rig.samples({{0, true}, {4, true}});
        QVERIFY(rig.prompts.isEmpty());
    }

    void bothTeamsApplicationsAreTwoCalls()
    {
        DetectorRig rig;
        rig.pressRecord = false;
        const audioprocesses::Target classic{701, QStringLiteral("com.microsoft.teams")};
        for (double t : {0.0, 4.0}) {
            rig.detector->evaluate(QList<audioprocesses::Target>{kDetectedTeams, classic}, rig.at(t));
            rig.settle();
        }
        QCOMPARE(rig.prompts, (QStringList{"In a Teams call?", "In a Teams call?"}));
    }

    // The cards after "Record here" and "Start notes".
    void cardsFollowTheActions_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("recordCards");
        QTest::addColumn<QStringList>("notesCards");
        QTest::newRow("they succeed") << true << QStringList{"Recording. Let the others know."}
                                      << QStringList{"Sending the notetaker…", "Notetaker is joining"};
        QTest::newRow("they fail") << false << QStringList{"Couldn't start recording"}
                                   << QStringList{"Sending the notetaker…", "Couldn't start notes"};
    }
    void cardsFollowTheActions()
    {
        QFETCH(bool, succeeds);
        QFETCH(QStringList, recordCards);
        QFETCH(QStringList, notesCards);
        DetectorRig rig;
        rig.recordingStarts = succeeds;
        rig.notetakerJoins = succeeds;
        CallRecorder::Call call;
        call.platform = QStringLiteral("zoom");
        rig.detector->startRecording(call);
        QCOMPARE(rig.cards, recordCards);
        rig.cards.clear();
        rig.detector->sendNotetaker(*MeetingLink::detect(QStringLiteral("https://zoom.us/j/4155550100")));
        QTRY_COMPARE(rig.cards, notesCards);
        QCOMPARE(rig.dismissed, QStringList{"Sending the notetaker…"});
        QCOMPARE(rig.notetakerSentTo, QStringList{"https://zoom.us/j/4155550100"});
        QVERIFY(rig.openedPages.isEmpty());
    }

    // "Start notes" for a call without a link: a link of the call's platform
    // alone on the clipboard gets the notetaker; anything else opens the
    // meetings page asking for the call's link.
    void notesWithoutALink_data()
    {
        QTest::addColumn<std::optional<QString>>("clipboard");
        QTest::addColumn<QStringList>("sentTo");
        QTest::addColumn<QStringList>("opened");
        const QString teams = "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0";
        QTest::newRow("a Teams link") << std::optional<QString>(teams) << QStringList{teams} << QStringList{};
        QTest::newRow("a Zoom link") << std::optional<QString>("https://zoom.us/j/4155550100") << QStringList{}
                                     << QStringList{"Teams"};
        QTest::newRow("the link among words")
            << std::optional<QString>("join here: " + teams + " thanks") << QStringList{} << QStringList{"Teams"};
        QTest::newRow("nothing") << std::optional<QString>() << QStringList{} << QStringList{"Teams"};
    }
    void notesWithoutALink()
    {
        QFETCH(std::optional<QString>, clipboard);
        QFETCH(QStringList, sentTo);
        QFETCH(QStringList, opened);
        DetectorRig rig;
        rig.clipboard = clipboard;
        rig.detector->startNotesWithoutLink(MeetingDetector::callApps().at(1));
        rig.settle();
        QCOMPARE(rig.notetakerSentTo, sentTo);
        QCOMPARE(rig.openedPages, opened);
    }

    // The detector's own 4 s tick on the manual clock: the ticks that see
    // nobody skip their evaluation, yet a call is still found, and a call's
    // end (300 s off the microphone) is still timed on them.
    void ticksFindAndEndCalls_data()
    {
        QTest::addColumn<double>("onFrom");
        QTest::addColumn<double>("onUntil");
        QTest::addColumn<double>("runFor");
        QTest::addColumn<int>("started");
        QTest::addColumn<bool>("inCall");
        QTest::newRow("quiet ticks, then a call") << 40.0 << 1000.0 << 60.0 << 1 << true;
        QTest::newRow("quiet ticks only") << 1000.0 << 1000.0 << 60.0 << 0 << false;
        QTest::newRow("off since 12 s: still in the call at 308 s") << 4.0 << 12.0 << 308.0 << 1 << true;
        QTest::newRow("off since 12 s: ended at 312 s") << 4.0 << 12.0 << 312.0 << 1 << false;
    }
    void ticksFindAndEndCalls()
    {
        QFETCH(double, onFrom);
        QFETCH(double, onUntil);
        QFETCH(double, runFor);
        QFETCH(int, started);
        QFETCH(bool, inCall);
        DetectorRig rig;
        rig.pressRecord = false;
        ManualClock &clock = rig.platform.clock();
        rig.sampler = [&] {
            const double seconds = double(rig.start.msecsTo(clock.now())) / 1000.0;
            MeetingDetector::Sample sample;
            if (seconds >= onFrom && seconds < onUntil)
                sample.microphoneUsers << kDetectedZoom;
            return sample;
        };
        QSignalSpy calls(rig.detector.get(), &MeetingDetector::callStarted);
        rig.detector->start();
        for (qint64 ms = 0; ms < qint64(runFor * 1000); ms += MeetingDetector::kTickMs) {
            clock.advance(MeetingDetector::kTickMs);
            rig.settle();
        }
        QCOMPARE(calls.size(), started);
        QCOMPARE(rig.detector->calls().value(kDetectedZoom.identity).inCall, inCall);
        QCOMPARE(clock.pendingTimers(), 1); // the next tick
    }

    // After a tick that saw nobody the detector rests while that answer
    // holds: until an announcement, or until the sound server is due again;
    // a browser in front, or an answer that holds less than a tick, keeps the
    // 4 s tick.
    void restsWhileTheAnswerHolds_data()
    {
        QTest::addColumn<qint64>("holdsMs");
        QTest::addColumn<bool>("browserInFront");
        QTest::addColumn<int>("samplesIn60s");
        QTest::newRow("changes announced") << qint64(-1) << false << 1;
        QTest::newRow("server asked again in 30 s") << qint64(30000) << false << 2;
        QTest::newRow("browser in front") << qint64(-1) << true << 15;
        QTest::newRow("holds less than a tick") << qint64(2000) << false << 15;
        QTest::newRow("no rest") << qint64(0) << false << 15;
    }
    void restsWhileTheAnswerHolds()
    {
        QFETCH(qint64, holdsMs);
        QFETCH(bool, browserInFront);
        QFETCH(int, samplesIn60s);
        DetectorRig rig;
        rig.holdsMs = holdsMs;
        rig.sampler = [&] {
            MeetingDetector::Sample sample;
            if (browserInFront) {
                sample.url = QStringLiteral("https://example.com/news");
                sample.browser = kFrontBrowser;
            }
            return sample;
        };
        rig.detector->start();
        rig.platform.clock().advance(60000);
        QCOMPARE(rig.samplesTaken, samplesIn60s);
    }

    // Woken by an announcement, a resting detector looks at once and ticks
    // again until the call is found and timed.
    void aWokenDetectorFindsTheCall()
    {
        DetectorRig rig;
        rig.pressRecord = false;
        rig.holdsMs = -1;
        ManualClock &clock = rig.platform.clock();
        bool onMicrophone = false;
        rig.sampler = [&] {
            MeetingDetector::Sample sample;
            if (onMicrophone)
                sample.microphoneUsers << kDetectedZoom;
            return sample;
        };
        QSignalSpy calls(rig.detector.get(), &MeetingDetector::callStarted);
        rig.detector->start();
        clock.advance(MeetingDetector::kTickMs);
        QVERIFY(rig.detector->isResting());
        QCOMPARE(clock.pendingTimers(), 0);
        clock.advance(100000);
        QCOMPARE(rig.samplesTaken, 1);

        onMicrophone = true;
        rig.detector->wake();
        clock.advance(0);
        QCOMPARE(rig.samplesTaken, 2);
        QVERIFY(!rig.detector->isResting());
        clock.advance(MeetingDetector::kTickMs);
        rig.settle();
        QCOMPARE(calls.size(), 1);
        QVERIFY(rig.detector->calls().value(kDetectedZoom.identity).inCall);

        // The call ends 300 s off the microphone; the ticks run until then.
        onMicrophone = false;
        while (rig.detector->calls().value(kDetectedZoom.identity).inCall && rig.samplesTaken < 200)
            clock.advance(MeetingDetector::kTickMs);
        QVERIFY(!rig.detector->calls().value(kDetectedZoom.identity).inCall);
        QVERIFY(rig.samplesTaken >= 3 + 300 / 4);
        clock.advance(MeetingDetector::kTickMs); // quiet again: it rests
        QVERIFY(rig.detector->isResting());
    }

    // A tab seen once is forgotten after ten minutes, though the ticks after it see nothing.
    void aTabSeenIsForgottenOnQuietTicks()
    {
        DetectorRig rig;
        rig.pressRecord = false;
        ManualClock &clock = rig.platform.clock();
        bool tabInFront = true;
        rig.sampler = [&] {
            MeetingDetector::Sample sample;
            if (tabInFront) {
                sample.url = QStringLiteral("https://meet.google.com/abc-defg-hij");
                sample.browser = kFrontBrowser;
            }
            return sample;
        };
        rig.detector->start();
        const auto tick = [&] {
            clock.advance(MeetingDetector::kTickMs);
            rig.settle();
        };
        tick();
        QCOMPARE(rig.detector->seen().size(), 1);
        tabInFront = false;
        while (rig.start.secsTo(clock.now()) < 4 + 600)
            tick();
        QCOMPARE(rig.detector->seen().size(), 1);
        tick();
        QVERIFY(rig.detector->seen().isEmpty());
    }

    void switchedOffOrSignedOutDropsCalls()
    {
        DetectorRig rig;
        rig.samples({{0, true}, {4, true}});
        QVERIFY(rig.detector->calls().value(kDetectedZoom.identity).inCall);
        rig.platform.defaults().setBool(callssettings::kMeetingDetectionEnabled, false);
        rig.detector->tick();
        QVERIFY(rig.detector->calls().isEmpty());
    }
};

VANTORIX_TEST(MeetingDetectorTest)
#include "tst_MeetingDetector.moc"
