// The meetings views' decisions: status words, the card's and the calendar
// row's lines, the detail view's notes and facts, the settings captions and
// the banner's list.
#include "meetings/MeetingViewRules.h"
#include "support/TestRunner.h"
#include "transcription/TranscriptionModel.h"

#include <QTest>

using namespace meetingrules;

namespace {

VantorixMeeting meeting(const QString &status, const QString &source = QStringLiteral("notetaker"))
{
    VantorixMeeting m;
    m.id = "m1";
    m.platform = "zoom";
    m.platform_name = "Zoom";
    m.source = source;
    m.status = status;
    m.created_at = "2026-05-13T08:00:00Z";
    return m;
}

LabelContext fixedLabels()
{
    return LabelContext{QDateTime(QDate(2026, 5, 13), QTime(12, 0), QTimeZone("Europe/Berlin")), QLocale("de_DE"),
                        QTimeZone("Europe/Berlin")};
}

TranscriptionModel catalogueEntry(const QString &code, const QString &name, std::optional<QString> shortName)
{
    TranscriptionModel t;
    t.code = code;
    t.name = name;
    t.shortName = shortName;
    return t;
}

} // namespace

class MeetingViewRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusWords_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("recordingHere"); // the session's id, empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("done") << "done"
                              << "notetaker"
                              << ""
                              << "Done"
                              << "checkmark.circle";
        QTest::newRow("unknown") << "archived"
                                 << "notetaker"
                                 << ""
                                 << "Done"
                                 << "checkmark.circle";
        QTest::newRow("empty") << ""
                               << "notetaker"
                               << ""
                               << "Done"
                               << "checkmark.circle";
        QTest::newRow("Scheduled, capitalised") << "Scheduled"
                                                << "notetaker"
                                                << ""
                                                << "Done"
                                                << "checkmark.circle";
        QTest::newRow("scheduled") << "scheduled"
                                   << "notetaker"
                                   << ""
                                   << "Notetaker scheduled"
                                   << "clock";
        QTest::newRow("processing: a spinner") << "processing"
                                               << "notetaker"
                                               << ""
                                               << "Transcribing"
                                               << "";
        QTest::newRow("device, nothing recorded here") << "recording"
                                                       << "device"
                                                       << ""
                                                       << "Uploading"
                                                       << "arrow.up.circle";
        QTest::newRow("device, another recorded here") << "recording"
                                                       << "device"
                                                       << "other"
                                                       << "Uploading"
                                                       << "arrow.up.circle";
        QTest::newRow("device, recorded here") << "recording"
                                               << "device"
                                               << "m1"
                                               << "Recording"
                                               << "record.circle";
        QTest::newRow("notetaker recording") << "recording"
                                             << "notetaker"
                                             << ""
                                             << "Recording"
                                             << "record.circle";
    }
    void statusWords()
    {
        QFETCH(QString, status);
        QFETCH(QString, source);
        QFETCH(QString, recordingHere);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        std::optional<CallRecordingSession> session;
        if (!recordingHere.isEmpty())
            session = CallRecordingSession{recordingHere, std::nullopt, 3, false};
        const StatusAppearance a = statusAppearance(meeting(status, source), session);
        QCOMPARE(a.text, text);
        QCOMPARE(a.symbol, symbol);
    }

    void cardLines_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("summary"); // "-": absent
        QTest::addColumn<QString>("detail"); // "-": absent
        QTest::addColumn<QString>("subtitle"); // "-": none
        QTest::addColumn<QString>("button"); // "-": none
        QTest::newRow("summary beats detail") << "done"
                                              << "notetaker" << false << "Agreed."
                                              << "Busy"
                                              << "Agreed."
                                              << "-";
        QTest::newRow("empty summary: detail") << "done"
                                               << "notetaker" << false << ""
                                               << "Busy"
                                               << "Busy"
                                               << "-";
        QTest::newRow("done, nothing") << "done"
                                       << "notetaker" << false << "-"
                                       << "-"
                                       << "-"
                                       << "-";
        QTest::newRow("scheduled") << "scheduled"
                                   << "notetaker" << false << "-"
                                   << "-"
                                   << "The notetaker joins when the meeting starts."
                                   << "Cancel notetaker";
        QTest::newRow("joining") << "joining"
                                 << "notetaker" << false << "-"
                                 << "-"
                                 << "The notetaker is joining the call."
                                 << "Stop recording";
        QTest::newRow("device, recorded here") << "recording"
                                               << "device" << true << "-"
                                               << "-"
                                               << "Recording on this computer."
                                               << "Stop recording";
        QTest::newRow("device, no longer here") << "recording"
                                                << "device" << false << "-"
                                                << "-"
                                                << "Uploading the recording."
                                                << "-";
        QTest::newRow("processing") << "processing"
                                    << "notetaker" << false << "-"
                                    << "-"
                                    << "Transcribing the recording."
                                    << "-";
        QTest::newRow("failed") << "failed"
                                << "notetaker" << false << "-"
                                << "-"
                                << "-"
                                << "-";
    }
    void cardLines()
    {
        QFETCH(QString, status);
        QFETCH(QString, source);
        QFETCH(bool, here);
        QFETCH(QString, summary);
        QFETCH(QString, detail);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        VantorixMeeting m = meeting(status, source);
        if (summary != "-")
            m.summary = summary;
        if (detail != "-")
            m.status_detail = detail;
        QCOMPARE(cardSubtitle(m, here).value_or("-"), subtitle);
        QCOMPARE(cardStopTitle(m, here).value_or("-"), button);
    }

    void cardDateLineFallsBack_data()
    {
        QTest::addColumn<QString>("startsAt"); // "-": absent
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("line");
        QTest::newRow("start today") << "2026-05-13T16:30:00Z"
                                     << "2026-05-01T08:00:00Z"
                                     << "Today 18:30 \u2022 Zoom";
        QTest::newRow("no start: creation") << "-"
                                            << "2026-05-12T08:00:00Z"
                                            << "Yesterday 10:00 \u2022 Zoom";
        QTest::newRow("neither: platform only") << "soon"
                                                << "2026-05-12"
                                                << "Zoom";
    }
    void cardDateLineFallsBack()
    {
        QFETCH(QString, startsAt);
        QFETCH(QString, createdAt);
        QFETCH(QString, line);
        VantorixMeeting m = meeting("done");
        if (startsAt != "-")
            m.starts_at = startsAt;
        m.created_at = createdAt;
        QCOMPARE(cardDateLine(m, fixedLabels()), line);
    }

    void nextSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << "-";
        QTest::newRow("one") << 1 << "1 next step";
        QTest::newRow("four") << 4 << "4 next steps";
    }
    void nextSteps()
    {
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(nextStepsLabel(count).value_or("-"), label);
    }

    void calendarRow_data()
    {
        QTest::addColumn<QString>("status"); // "-": no meeting yet
        QTest::addColumn<bool>("label");
        QTest::addColumn<QString>("button");
        QTest::newRow("no meeting") << "-" << false << "Record";
        QTest::newRow("scheduled") << "scheduled" << true << "Cancel";
        QTest::newRow("joining") << "joining" << true << "Stop";
        QTest::newRow("recording") << "recording" << true << "Stop";
        QTest::newRow("processing") << "processing" << true << "";
        QTest::newRow("done") << "done" << true << "";
        QTest::newRow("failed") << "failed" << false << "Record again";
        QTest::newRow("cancelled") << "cancelled" << false << "Record";
    }
    void calendarRow()
    {
        QFETCH(QString, status);
        QFETCH(bool, label);
        QFETCH(QString, button);
        VantorixUpcomingMeeting e;
        if (status != "-")
            e.meeting = meeting(status);
        const UpcomingAction a = upcomingAction(e);
        QCOMPARE(a.statusLabel, label);
        QCOMPARE(a.button, button);
    }

    void calendarDetails_data()
    {
        QTest::addColumn<QString>("startsAt");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("people");
        QTest::addColumn<QString>("details");
        QTest::newRow("all three") << "2026-05-13T16:30:00Z"
                                   << "Zoom" << 3 << "Today 18:30 \u00b7 Zoom \u00b7 3 people";
        QTest::newRow("one attendee, no count") << "2026-05-13T16:30:00Z"
                                                << "Zoom" << 1 << "Today 18:30 \u00b7 Zoom";
        QTest::newRow("no start: no leading separator") << ""
                                                        << "Zoom" << 2 << "Zoom \u00b7 2 people";
        QTest::newRow("nothing at all") << "later"
                                        << "" << 1 << "";
    }
    void calendarDetails()
    {
        QFETCH(QString, startsAt);
        QFETCH(QString, platform);
        QFETCH(int, people);
        QFETCH(QString, details);
        VantorixUpcomingMeeting e;
        e.starts_at = startsAt;
        e.platform_name = platform;
        for (int i = 0; i < people; ++i)
            e.attendees << VantorixMeetingAttendee{QStringLiteral("p%1@example.com").arg(i), std::nullopt};
        QCOMPARE(upcomingDetails(e, fixedLabels()), details);
    }

    void notesAreCopiedByteForByte()
    {
        VantorixMeeting m = meeting("done");
        m.title = "Plan";
        m.starts_at = "2026-05-13T16:30:00Z";
        m.summary = "We agreed.";
        m.key_points = {"First", ""};
        m.next_steps = {VantorixMeetingNextStep{"Write it", QStringLiteral("Ann"), std::nullopt},
                        VantorixMeetingNextStep{"Send it", QStringLiteral(""), QStringLiteral("Friday")}};
        QCOMPARE(meetingNotesText(m, fixedLabels()),
                 QStringLiteral("Plan \u00b7 Today 18:30\n\nWe agreed.\n\nKey points\n- First\n- \n\nNext "
                                "steps\n- Write it (Ann)\n- Send it (Friday)"));
        // An empty summary, no points, no steps: the title line alone, no date.
        VantorixMeeting bare = meeting("done");
        bare.summary = QString();
        bare.created_at = "never";
        QCOMPARE(meetingNotesText(bare, fixedLabels()), QStringLiteral("Zoom meeting"));
        QVERIFY(canCopyNotes(bare));
        bare.summary.reset();
        QVERIFY(!canCopyNotes(bare));
    }

    void nextStepLines_data()
    {
        QTest::addColumn<QString>("owner"); // "-": absent
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("line");
        QTest::newRow("owner and due") << "O"
                                       << "D"
                                       << "T (O, D)";
        QTest::newRow("due only") << "-"
                                  << "D"
                                  << "T (D)";
        QTest::newRow("empty owner, no due") << ""
                                             << "-"
                                             << "T";
    }
    void nextStepLines()
    {
        QFETCH(QString, owner);
        QFETCH(QString, due);
        QFETCH(QString, line);
        VantorixMeetingNextStep s{"T", owner == "-" ? std::nullopt : std::optional<QString>(owner),
                                  due == "-" ? std::nullopt : std::optional<QString>(due)};
        QCOMPARE(nextStepLine(s), line);
    }

    void modelNames_data()
    {
        QTest::addColumn<QString>("code"); // "-": absent
        QTest::addColumn<QString>("name"); // "-": none
        QTest::newRow("short name") << "a"
                                    << "A";
        QTest::newRow("name without a short one") << "b"
                                                  << "Bravo model";
        QTest::newRow("not in the catalogue") << "zz"
                                              << "zz";
        QTest::newRow("empty code") << ""
                                    << "-";
        QTest::newRow("no code") << "-"
                                 << "-";
    }
    void modelNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        const QList<TranscriptionModel> catalogue{catalogueEntry("a", "Alpha model", QStringLiteral("A")),
                                                  catalogueEntry("b", "Bravo model", std::nullopt)};
        QCOMPARE(modelDisplayName(code == "-" ? std::nullopt : std::optional<QString>(code), catalogue).value_or("-"),
                 name);
        // The facts line names the model only once the meeting is done.
        VantorixMeeting m = meeting("done");
        m.created_at = "never";
        m.model = code == "-" ? std::nullopt : std::optional<QString>(code);
        m.duration_seconds = 90;
        QCOMPARE(detailFacts(m, fixedLabels(), catalogue),
                 name == "-" ? QStringLiteral("Zoom \u00b7 2 min")
                             : QStringLiteral("Zoom \u00b7 2 min \u00b7 ") + name);
        m.status = "processing";
        QCOMPARE(detailFacts(m, fixedLabels(), catalogue), QStringLiteral("Zoom \u00b7 2 min"));
    }

    void emailLines_data()
    {
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failed");
        QTest::newRow("two addresses") << QStringList{"a@x", "b@x"} << ""
                                       << "Notes emailed to a@x, b@x" << false;
        QTest::newRow("both set: the addresses") << QStringList{"a@x"} << "bounced"
                                                 << "Notes emailed to a@x" << false;
        QTest::newRow("error alone") << QStringList{} << "bounced"
                                     << "The notes could not be emailed." << true;
        QTest::newRow("nothing") << QStringList{} << ""
                                 << "" << false;
    }
    void emailLines()
    {
        QFETCH(QStringList, to);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QFETCH(bool, failed);
        VantorixMeeting m = meeting("done");
        m.automations = VantorixMeetingAutomationState{std::nullopt, to, error};
        QCOMPARE(emailLine(m).text, text);
        QCOMPARE(emailLine(m).failed, failed);
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("untitledZoom");
        QTest::addColumn<bool>("summarised");
        QTest::addColumn<bool>("attendeeOnly");
        QTest::newRow("ZOOM") << "ZOOM" << true << true << false;
        QTest::newRow("one space, not trimmed") << " " << true << true << true;
        QTest::newRow("an attendee's name") << "Ann" << false << false << false;
        QTest::newRow("a key point") << "budget" << false << false << true;
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(bool, untitledZoom);
        QFETCH(bool, summarised);
        QFETCH(bool, attendeeOnly);
        const VantorixMeeting zoom = meeting("done");
        VantorixMeeting withSummary = meeting("done");
        withSummary.title = "Plan";
        withSummary.platform_name = "Teams";
        withSummary.summary = "we moved to zoom";
        VantorixMeeting other = meeting("done");
        other.title = "Weekly sync";
        other.platform_name = "Teams";
        other.attendees = {VantorixMeetingAttendee{"ann@example.com", QStringLiteral("Ann")}};
        other.key_points = {"The Budget"};
        QCOMPARE(matchesSearch(zoom, search), untitledZoom);
        QCOMPARE(matchesSearch(withSummary, search), summarised);
        QCOMPARE(matchesSearch(other, search), attendeeOnly);
    }

    void qualityCaptions_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("caption");
        QTest::newRow("workspace, whatever the quality")
            << "selected"
            << "workspace"
            << "a"
            << "Your workspace transcribes every meeting with MAI-Transcribe 2";
        QTest::newRow("best") << "best"
                              << ""
                              << "a"
                              << "Meetings are always transcribed with MAI-Transcribe 2";
        QTest::newRow("selected, a model") << "selected"
                                           << ""
                                           << "a"
                                           << "Off: meetings use the model you picked under Model & Language (A)";
        QTest::newRow("selected, no model")
            << "selected"
            << ""
            << ""
            << "Off: meetings use the model you picked under Model & Language (your transcription model)";
    }
    void qualityCaptions()
    {
        QFETCH(QString, quality);
        QFETCH(QString, source);
        QFETCH(QString, model);
        QFETCH(QString, caption);
        VantorixMeetingEffectiveSettings s;
        s.quality = quality;
        if (!source.isEmpty())
            s.quality_source = source;
        s.model.model = model;
        s.bot_name = "  Ada  Bot";
        QCOMPARE(qualityCaption(s, {catalogueEntry("a", "Alpha", QStringLiteral("A"))}), caption);
        QCOMPARE(wakeWordSentence(s),
                 QStringLiteral("Start a sentence with \"Ada\", out loud or in the chat, and the notetaker answers in "
                                "the chat"));
    }

    void waitingUploads_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("signed in, case ignored") << "Ann@Example.com" << QStringList{"mine", "nobody's", "upper"};
        QTest::newRow("no e-mail stored") << "" << QStringList{"nobody's", "empty owner"};
    }
    void waitingUploads()
    {
        QFETCH(QString, email);
        QFETCH(QStringList, shown);
        const auto rec = [](const QString &id, std::optional<QString> owner, bool ready) {
            StoredCallRecording r;
            r.id = id;
            r.owner = owner;
            r.ready = ready;
            return r;
        };
        const QList<StoredCallRecording> stored{rec("mine", QStringLiteral("ann@example.com"), true),
                                                rec("still recording", std::nullopt, false),
                                                rec("nobody's", std::nullopt, true),
                                                rec("other", QStringLiteral("bob@example.com"), true),
                                                rec("upper", QStringLiteral("ANN@EXAMPLE.COM"), true),
                                                rec("empty owner", QString(), true)};
        QStringList ids;
        for (const StoredCallRecording &r : waitingRecordings(stored, email))
            ids << r.id;
        QCOMPARE(ids, shown);
    }

    void onlyWebPagesAreOpened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://vantorix.app/up" << true;
        QTest::newRow("http") << "http://localhost:3000/up" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("words") << "not a url" << false;
    }
    void onlyWebPagesAreOpened()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QCOMPARE(webLink(text).has_value(), opens);
    }
};

VANTORIX_TEST(MeetingViewRulesTest)
#include "tst_MeetingViewRules.moc"
