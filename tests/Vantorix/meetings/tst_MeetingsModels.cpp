// The page, the new meeting sheet, the detail view, the banner and the
// settings card as their models decide them, against the stand-in.
#include "FakeCallRecordings.h"
#include "StoreRig.h"

#include "meetings/CallRecordingBannerModel.h"
#include "meetings/MeetingDetailModel.h"
#include "meetings/MeetingSettingsModel.h"
#include "meetings/MeetingsPageModel.h"
#include "meetings/NewMeetingSheetModel.h"
#include "meetings/TriggersEditorModel.h"
#include "support/TestRunner.h"
#include "transcription/TranscriptionModel.h"

#include <QSignalSpy>

using namespace meetingstest;

namespace {

QJsonObject eventJson(int n)
{
    return QJsonObject{{"calendar_provider", "google"},
                       {"event_id", QString::number(n)},
                       {"title", QStringLiteral("Event %1").arg(n)},
                       {"starts_at", "2026-01-05T10:00:00Z"},
                       {"meeting_url", "https://meet.google.com/e" + QString::number(n)},
                       {"platform", "google_meet"},
                       {"platform_name", "Google Meet"},
                       {"attendees", QJsonArray()}};
}

struct SheetRig {
    StoreRig rig;
    FakeCallRecordings recordings;
    std::optional<QString> clipboard;
    QList<QUrl> opened;

    SheetRig() { rig.store->setCallRecordings(&recordings); }
    ~SheetRig() { rig.store->setCallRecordings(nullptr); }
    std::unique_ptr<NewMeetingSheetModel> sheet(const QString &askedCall = {})
    {
        return std::make_unique<NewMeetingSheetModel>(
            NewMeetingSheetModel::Services{*rig.store, [this] { return clipboard; },
                                           [this](const QUrl &u) {
                                               opened << u;
                                               return true;
                                           },
                                           [] { return QStringLiteral("https://vantorix.app"); }},
            askedCall);
    }
};

struct DetailRig {
    StoreRig rig;
    QStringList copiedTexts;
    std::unique_ptr<MeetingDetailModel> open(const QString &id)
    {
        rig.run(rig.store->refreshMeetings());
        VantorixMeeting summary;
        for (const VantorixMeeting &m : rig.store->meetings())
            if (m.id == id)
                summary = m;
        return std::make_unique<MeetingDetailModel>(
            MeetingDetailModel::Services{
                *rig.store, *rig.f.api, rig.clock, [this](const QString &t) { copiedTexts << t; },
                [] { return QList<TranscriptionModel>(); },
                [] {
                    return meetingrules::LabelContext{QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC),
                                                      QLocale("de_DE"), QTimeZone("UTC")};
                }},
            summary);
    }
    int fetches(const QString &id) { return rig.requests("GET", "/vantorix/meetings/" + id); }
};

} // namespace

class MeetingsModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageStates_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("meetings");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const QString help = QStringLiteral("Click New meeting to send the notetaker to a call or record it on this "
                                            "computer. Its transcript and notes appear here.");
        QTest::newRow("signed out") << false << "" << 0 << 0 << "" << int(MeetingsPageModel::State::Empty)
                                    << "No meetings yet" << help;
        QTest::newRow("nothing yet") << true << "" << 0 << 0 << "" << int(MeetingsPageModel::State::Empty)
                                     << "No meetings yet" << help;
        QTest::newRow("not offered") << true << "not_offered" << 0 << 0 << ""
                                     << int(MeetingsPageModel::State::LoadProblem) << "Your meetings couldn\u2019t load"
                                     << "Meetings aren\u2019t available yet. Try again later.";
        QTest::newRow("no match, even after a failed load")
            << true << "not_offered" << 0 << 0 << "x" << int(MeetingsPageModel::State::NoMatch) << "No meeting matches"
            << "Try other words.";
        QTest::newRow("a list") << true << "" << 2 << 0 << "" << int(MeetingsPageModel::State::List)
                                << "No meetings yet" << help;
        QTest::newRow("only records that cannot be read")
            << true << "" << 0 << 2 << "" << int(MeetingsPageModel::State::Unreadable)
            << "Your meetings couldn\u2019t be read"
            << "2 meetings came from the server in a form Vantorix can\u2019t read, so they aren\u2019t shown.";
        QTest::newRow("one record that cannot be read")
            << true << "" << 0 << 1 << "" << int(MeetingsPageModel::State::Unreadable)
            << "Your meetings couldn\u2019t be read"
            << "1 meeting came from the server in a form Vantorix can\u2019t read, so it isn\u2019t shown.";
        QTest::newRow("the readable ones beside them")
            << true << "" << 2 << 1 << "" << int(MeetingsPageModel::State::List) << "No meetings yet" << help;
        QTest::newRow("a list searched to nothing") << true << "" << 2 << 0 << "nothing like it"
                                                    << int(MeetingsPageModel::State::NoMatch) << "No meeting matches"
                                                    << "Try other words.";
    }
    void pageStates()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, refusal);
        QFETCH(int, meetings);
        QFETCH(int, unreadable);
        QFETCH(QString, search);
        QFETCH(int, state);
        QFETCH(QString, title);
        QFETCH(QString, message);
        StoreRig rig;
        QVERIFY(rig.f.started);
        if (signedIn)
            rig.signIn();
        rig.served().refusal = refusal;
        for (int i = 0; i < meetings; ++i)
            rig.served().meetings << meetingJson(QString::number(i), "done");
        for (int i = 0; i < unreadable; ++i) {
            QJsonObject noStatus = meetingJson(QStringLiteral("u%1").arg(i), "done");
            noStatus.remove(QStringLiteral("status"));
            rig.served().meetings << noStatus;
        }
        MeetingsPageModel page(*rig.store, {});
        rig.run(rig.store->refreshMeetings());
        page.setSearchText(search);
        QCOMPARE(int(page.state()), state);
        QCOMPARE(page.emptyTitle(), title);
        QCOMPARE(page.emptyMessage(), message);
        QCOMPARE(page.filtered().size(), state == int(MeetingsPageModel::State::List) ? meetings : 0);
    }

    void theFirstLoadShowsTheSpinnerOnly()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().meetings << meetingJson("a", "done");
        MeetingsPageModel page(*rig.store, {});
        devservice::FailureRule slow;
        slow.method = "GET";
        slow.path = "/vantorix/meetings";
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 300;
        slow.times = 2;
        rig.f.state().addFailure(slow);
        page.shown();
        QCOMPARE(page.state(), MeetingsPageModel::State::FirstLoad);
        QVERIFY(!page.canRefresh());
        QTRY_COMPARE(page.state(), MeetingsPageModel::State::List);
        // A later refresh keeps the cards.
        page.refresh();
        QVERIFY(rig.store->isLoadingMeetings());
        QCOMPARE(page.state(), MeetingsPageModel::State::List);
        QTRY_VERIFY(!rig.store->isLoadingMeetings());
        page.hidden();
        QVERIFY(!rig.store->isPolling());
    }

    void anAskedCallIsTakenOnce()
    {
        StoreRig rig;
        QStringList toasts;
        MeetingsPageModel page(*rig.store, [&toasts](const QString &t) { toasts << t; });
        QSignalSpy sheets(&page, &MeetingsPageModel::newMeetingRequested);
        page.open(MeetingsRequest{QStringLiteral("Zoom")});
        QCOMPARE(page.takePendingAskedCall(), QStringLiteral("Zoom"));
        QCOMPARE(page.takePendingAskedCall(), QString());
        page.open(MeetingsRequest{});
        QVERIFY(!page.hasPendingAskedCall());
        // "New meeting" forgets a remembered call.
        page.open(MeetingsRequest{QStringLiteral("Webex")});
        page.newMeeting();
        QVERIFY(!page.hasPendingAskedCall());
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets.first().first().toString(), QString());
        page.copied(QStringLiteral("Notes"));
        QCOMPARE(toasts, QStringList{"Notes copied"});
    }

    void sheetHints_data()
    {
        QTest::addColumn<QString>("askedCall");
        QTest::addColumn<QString>("clipboard"); // "-": no text
        QTest::addColumn<QString>("typed"); // "-": leave the field as it is
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Zoom asked: clipboard not read")
            << "Zoom"
            << "https://zoom.us/wc/123"
            << "-"
            << ""
            << "Paste your Zoom call's invite link. In Zoom, open Meeting information and copy the link.";
        QTest::newRow("zoom in small letters is another name") << "zoom"
                                                               << "-"
                                                               << "-"
                                                               << ""
                                                               << "Paste your zoom call's invite link.";
        QTest::newRow("Webex asked") << "Webex"
                                     << "-"
                                     << "-"
                                     << ""
                                     << "Paste your Webex call's invite link.";
        QTest::newRow("clipboard web client, normalised") << ""
                                                          << "https://zoom.us/wc/123"
                                                          << "-"
                                                          << "https://zoom.us/j/123"
                                                          << "From your clipboard.";
        QTest::newRow("clipboard link with spaces typed around") << ""
                                                                 << "https://meet.google.com/abc"
                                                                 << "  https://meet.google.com/abc \n"
                                                                 << "  https://meet.google.com/abc \n"
                                                                 << "From your clipboard.";
        QTest::newRow("changed after the clipboard") << ""
                                                     << "https://meet.google.com/abc"
                                                     << "https://meet.google.com/abd"
                                                     << "https://meet.google.com/abd"
                                                     << "Google Meet, Zoom, Teams or Webex.";
        QTest::newRow("clipboard without a link") << ""
                                                  << "hello"
                                                  << "-"
                                                  << ""
                                                  << "Google Meet, Zoom, Teams or Webex.";
        QTest::newRow("empty clipboard") << ""
                                         << "-"
                                         << "-"
                                         << ""
                                         << "Google Meet, Zoom, Teams or Webex.";
    }
    void sheetHints()
    {
        QFETCH(QString, askedCall);
        QFETCH(QString, clipboard);
        QFETCH(QString, typed);
        QFETCH(QString, link);
        QFETCH(QString, hint);
        SheetRig s;
        if (clipboard != "-")
            s.clipboard = clipboard;
        s.rig.store->setNotice(MeetingsStore::Notice{"left from the page", std::nullopt});
        auto sheet = s.sheet(askedCall);
        sheet->appear();
        QVERIFY(!s.rig.store->notice());
        if (typed != "-")
            sheet->setLink(typed);
        QCOMPARE(sheet->link(), link);
        QCOMPARE(sheet->linkHint(), hint);
    }

    void sendingTrimsAndClosesOnlyOnSuccess()
    {
        SheetRig s;
        QVERIFY(s.rig.f.started);
        s.rig.signIn();
        auto sheet = s.sheet();
        QSignalSpy dismissed(sheet.get(), &NewMeetingSheetModel::dismissRequested);
        sheet->setLink(QStringLiteral(" \n "));
        QVERIFY(!sheet->canSend());
        sheet->send();
        QCOMPARE(s.rig.requests("POST", "/vantorix/meetings"), 0);
        // Refused: the sheet stays with the link and the notice.
        s.rig.served().refusal = "payment";
        s.rig.served().refusalDetail = QJsonObject{{"message", "Upgrade to send the notetaker."}};
        sheet->setLink(QStringLiteral("  https://zoom.us/j/5  "));
        sheet->send();
        QVERIFY(!sheet->canSend());
        sheet->send();
        QTRY_VERIFY(!s.rig.store->isBusy(MeetingsStore::kLinkKey));
        QCOMPARE(s.rig.requests("POST", "/vantorix/meetings"), 1);
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(s.rig.store->notice()->message, QStringLiteral("Upgrade to send the notetaker."));
        QCOMPARE(sheet->link(), QStringLiteral("  https://zoom.us/j/5  "));
        s.rig.served().refusal.clear();
        sheet->send();
        QTRY_COMPARE(dismissed.size(), 1);
        QCOMPARE(s.rig.f.lastBody("POST", "/vantorix/meetings").value("meeting_url").toString(),
                 QStringLiteral("https://zoom.us/j/5"));
        QCOMPARE(s.rig.store->meetings().first().status, QStringLiteral("scheduled"));
    }

    void theCalendarPart_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("rows");
        QTest::newRow("not loaded yet") << 0 << false << false << int(NewMeetingSheetModel::CalendarForm::Nothing) << 0;
        QTest::newRow("none connected") << 0 << false << true << int(NewMeetingSheetModel::CalendarForm::Connect) << 0;
        QTest::newRow("connected, empty") << 0 << true << true << int(NewMeetingSheetModel::CalendarForm::Nothing) << 0;
        QTest::newRow("five events, four rows")
            << 5 << true << true << int(NewMeetingSheetModel::CalendarForm::Rows) << 4;
    }
    void theCalendarPart()
    {
        QFETCH(int, events);
        QFETCH(bool, connected);
        QFETCH(bool, loaded);
        QFETCH(int, form);
        QFETCH(int, rows);
        SheetRig s;
        QVERIFY(s.rig.f.started);
        s.rig.signIn();
        for (int i = 0; i < events; ++i)
            s.rig.served().events << eventJson(i);
        s.rig.served().calendars = QJsonObject{{"google", connected}, {"outlook", false}};
        if (loaded)
            s.rig.run(s.rig.store->refreshUpcoming());
        auto sheet = s.sheet();
        QCOMPARE(int(sheet->calendarForm()), form);
        QCOMPARE(sheet->rows().size(), rows);
        sheet->openCalendarIntegrations();
        QCOMPARE(s.opened, QList<QUrl>{QUrl("https://vantorix.app/vantorix/dashboard/integrations")});
    }

    void recordingFromTheSheet()
    {
        SheetRig s;
        auto sheet = s.sheet();
        QSignalSpy dismissed(sheet.get(), &NewMeetingSheetModel::dismissRequested);
        sheet->setLink(QStringLiteral(" https://meet.google.com/abc "));
        QCOMPARE(sheet->recordButtonText(), QStringLiteral("Record on this computer"));
        sheet->toggleRecording();
        QCOMPARE(s.recordings.started, QStringList{"https://meet.google.com/abc"});
        QCOMPARE(dismissed.size(), 1);
        s.recordings.setSession(CallRecordingSession{"rec-1", QStringLiteral("Zoom"), 65.4, false});
        QCOMPARE(sheet->recordButtonText(), QStringLiteral("Stop recording \u00b7 01:05"));
        // While recording the button stops it, and the sheet stays.
        sheet->toggleRecording();
        QCOMPARE(s.recordings.stops, 1);
        QCOMPARE(dismissed.size(), 1);
        // A recorder that does not start keeps the sheet open.
        s.recordings.startRecords = false;
        sheet->toggleRecording();
        QCOMPARE(dismissed.size(), 1);
        // Without a call capture the user is told nothing records here.
        s.rig.store->setCallRecordings(nullptr);
        sheet->toggleRecording();
        QCOMPARE(s.rig.store->notice()->message, QStringLiteral("Call recording is not available on this computer."));
    }

    void theDetailFollowsAMeetingInProgressUntilClosed()
    {
        DetailRig d;
        QVERIFY(d.rig.f.started);
        d.rig.signIn();
        d.rig.served().meetings << meetingJson("p", "processing");
        auto detail = d.open("p");
        detail->start();
        QTRY_COMPARE(d.fetches("p"), 1);
        QTRY_COMPARE(d.rig.clock.pendingTimers(), 1);
        d.rig.clock.advance(MeetingDetailModel::kFollowMs);
        QTRY_COMPARE(d.fetches("p"), 2);
        QCOMPARE(detail->transcript(), MeetingDetailModel::Transcript::Nothing);
        // Done at the service: the next fetch brings the transcript and the loop ends.
        QJsonObject &m = d.rig.served().meetings.first();
        m.insert("status", "done");
        m.insert("segments", QJsonArray{QJsonObject{{"start", 65}, {"end", 70}, {"text", "hello"}}});
        QTRY_COMPARE(d.rig.clock.pendingTimers(), 1);
        d.rig.clock.advance(MeetingDetailModel::kFollowMs);
        QTRY_COMPARE(d.fetches("p"), 3);
        QTRY_COMPARE(detail->transcript(), MeetingDetailModel::Transcript::Segments);
        QCOMPARE(d.rig.clock.pendingTimers(), 0);

        // "Transcribe again" follows the meeting again, only while open.
        detail->transcribeAgain();
        QTRY_COMPARE(d.fetches("p"), 4);
        QTRY_COMPARE(d.rig.clock.pendingTimers(), 1);
        detail->close();
        QCOMPARE(d.rig.clock.pendingTimers(), 0);
        d.rig.clock.advance(MeetingDetailModel::kFollowMs * 5);
        QTest::qWait(50);
        QCOMPARE(d.fetches("p"), 4);
    }

    void aFailedFetchOfADoneMeeting_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("the service's message") << 409 << QByteArray(R"({"error":"Not ready"})") << "Not ready";
        QTest::newRow("an answer that does not decode")
            << 200 << QByteArray(R"({"meeting":{"id":"d"}})") << "The transcript could not be loaded.";
    }
    void aFailedFetchOfADoneMeeting()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        DetailRig d;
        QVERIFY(d.rig.f.started);
        d.rig.signIn();
        d.rig.served().meetings << meetingJson("d", "done");
        auto detail = d.open("d");
        QCOMPARE(detail->transcript(), MeetingDetailModel::Transcript::Loading);
        d.rig.f.answer("GET", "/vantorix/meetings/d", status, body);
        detail->start();
        QTRY_VERIFY(detail->loadError());
        QCOMPARE(*detail->loadError(), error);
        QCOMPARE(detail->transcript(), MeetingDetailModel::Transcript::Error);
        // No second attempt.
        QCOMPARE(d.rig.clock.pendingTimers(), 0);
        QCOMPARE(d.fetches("d"), 1);
    }

    void copyingAndDeleting()
    {
        DetailRig d;
        QVERIFY(d.rig.f.started);
        d.rig.signIn();
        QJsonObject done = meetingJson("d", "done");
        done.insert("title", "Plan");
        done.insert("summary", "We agreed.");
        done.insert("transcript", "Line one.\nLine two.");
        d.rig.served().meetings << done;
        auto detail = d.open("d");
        QSignalSpy copied(detail.get(), &MeetingDetailModel::copied);
        QSignalSpy dismissed(detail.get(), &MeetingDetailModel::dismissRequested);
        // The list's copy has no transcript to copy; the meeting's own has.
        QVERIFY(!meetingrules::canCopyTranscript(detail->meeting()));
        detail->start();
        QTRY_VERIFY(detail->hasLoaded());
        detail->copyNotes();
        detail->copyTranscript();
        QCOMPARE(d.copiedTexts,
                 QStringList({QStringLiteral("Plan \u00b7 Today 10:00\n\nWe agreed."), "Line one.\nLine two."}));
        QCOMPARE(copied.size(), 2);
        QCOMPARE(copied.at(0).first().toString(), QStringLiteral("Notes"));
        // A refused delete keeps the view.
        d.rig.f.answer("DELETE", "/vantorix/meetings/d", 500, QByteArray());
        detail->deleteMeeting();
        QTRY_VERIFY(d.rig.store->notice());
        QTRY_VERIFY(!detail->isBusy());
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(d.rig.store->notice()->message, QStringLiteral("Something went wrong (500)."));
        detail->deleteMeeting();
        QTRY_COMPARE(dismissed.size(), 1);
        QVERIFY(d.rig.store->meetings().isEmpty());
    }

    void eachSettingSendsExactlyItsBody_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("best quality on") << "quality-on" << QJsonObject{{"quality", "best"}};
        QTest::newRow("best quality off") << "quality-off" << QJsonObject{{"quality", "selected"}};
        QTest::newRow("record every meeting") << "auto-join" << QJsonObject{{"auto_join", true}};
        QTest::newRow("key points") << "summary" << QJsonObject{{"automations", QJsonObject{{"summary", false}}}};
        QTest::newRow("next steps") << "next-steps" << QJsonObject{{"automations", QJsonObject{{"next_steps", false}}}};
        QTest::newRow("email") << "email" << QJsonObject{{"automations", QJsonObject{{"auto_send", "attendees"}}}};
        QTest::newRow("chat") << "chat" << QJsonObject{{"chat", QJsonObject{{"assistant", true}}}};
        QTest::newRow("phrases")
            << "phrases"
            << QJsonObject{
                   {"chat",
                    QJsonObject{{"triggers", QJsonArray{QJsonObject{{"hear", "budget"}, {"send", "See the sheet"}}}}}}};
    }
    void eachSettingSendsExactlyItsBody()
    {
        QFETCH(QString, control);
        QFETCH(QJsonObject, body);
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        auto defaults = std::make_shared<UserDefaults>();
        MeetingSettingsModel card(*rig.store, [defaults]() -> UserDefaults & { return *defaults; }, {});
        QVERIFY(card.offersNotes());
        card.setOffersNotes(false);
        QVERIFY(!card.offersNotes());
        QCOMPARE(rig.f.state().requests().size(), 0);
        rig.run(rig.store->refreshSettings());
        QVERIFY(card.settings());
        if (control == "quality-on")
            card.setBestQuality(true);
        else if (control == "quality-off")
            card.setBestQuality(false);
        else if (control == "auto-join")
            card.setAutoJoin(true);
        else if (control == "summary")
            card.setSummary(false);
        else if (control == "next-steps")
            card.setNextSteps(false);
        else if (control == "email")
            card.setAutoSend("attendees");
        else if (control == "chat")
            card.setChatAssistant(true);
        else {
            card.triggers().addRow();
            const QUuid id = card.triggers().rows().first().id;
            card.triggers().setHear(id, "  budget ");
            card.triggers().setSend(id, " See the sheet");
            QVERIFY(card.triggers().showsSave());
            card.triggers().save();
        }
        QTRY_COMPARE(rig.requests("PUT", "/vantorix/meetings/settings"), 1);
        QCOMPARE(rig.f.lastBody("PUT", "/vantorix/meetings/settings"), body);
        // The card shows what the store read back.
        QTRY_COMPARE(rig.requests("GET", "/vantorix/meetings/settings"), 2);
        if (control == "phrases") {
            QTRY_VERIFY(!card.triggers().showsSave());
            QCOMPARE(card.triggers().rows().size(), 1);
        }
    }

    void theEmailChoiceIsLockedWithoutNotes()
    {
        StoreRig rig;
        QVERIFY(rig.f.started);
        rig.signIn();
        rig.served().settings = QJsonObject{
            {"quality", "selected"},
            {"quality_source", "workspace"},
            {"model", QJsonObject{{"model", ""}, {"reason", "r"}}},
            {"auto_join", false},
            {"bot_name", "   "},
            {"automations", QJsonObject{{"summary", false}, {"next_steps", false}, {"auto_send", "me"}}}};
        auto defaults = std::make_shared<UserDefaults>();
        MeetingSettingsModel card(*rig.store, [defaults]() -> UserDefaults & { return *defaults; }, {});
        rig.run(rig.store->refreshSettings());
        QVERIFY(card.emailLocked());
        QVERIFY(card.qualityLocked());
        QCOMPARE(card.qualityCaption(),
                 QStringLiteral("Your workspace transcribes every meeting with MAI-Transcribe 2"));
        QVERIFY(card.chatSubtitle().contains("\"Vantorix\""));
        // No chat at the service: no phrases.
        QVERIFY(card.triggers().rows().isEmpty());
    }

    void phraseEditor_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("showsSave");
        QTest::addColumn<int>("cleaned");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("nothing saved, nothing added") << 0 << "none" << false << 0 << true;
        QTest::newRow("an empty row") << 0 << "add-empty" << false << 0 << true;
        QTest::newRow("a row of spaces") << 0 << "add-spaces" << false << 0 << true;
        QTest::newRow("two identical rows") << 0 << "add-twins" << true << 2 << true;
        QTest::newRow("twenty rows") << 20 << "none" << false << 20 << false;
        QTest::newRow("twenty-two saved load in full") << 22 << "none" << false << 22 << false;
        QTest::newRow("one removed of twenty") << 20 << "remove-first" << true << 19 << true;
        QTest::newRow("every row removed") << 2 << "remove-all" << true << 0 << true;
        QTest::newRow("changed and changed back") << 2 << "change-back" << false << 2 << true;
    }
    void phraseEditor()
    {
        QFETCH(int, saved);
        QFETCH(QString, edit);
        QFETCH(bool, showsSave);
        QFETCH(int, cleaned);
        QFETCH(bool, canAdd);
        TriggersEditorModel editor;
        QList<VantorixMeetingChatTrigger> phrases;
        for (int i = 0; i < saved; ++i)
            phrases << VantorixMeetingChatTrigger{QStringLiteral("hear %1").arg(i), QStringLiteral("send %1").arg(i)};
        editor.setSaved(phrases);
        QCOMPARE(editor.rows().size(), saved);
        if (edit == "add-empty")
            editor.addRow();
        else if (edit == "add-spaces") {
            editor.addRow();
            editor.setHear(editor.rows().last().id, "  ");
            editor.setSend(editor.rows().last().id, "answer");
        } else if (edit == "add-twins") {
            for (int i = 0; i < 2; ++i) {
                editor.addRow();
                editor.setHear(editor.rows().last().id, " Ada ");
                editor.setSend(editor.rows().last().id, " hi");
            }
        } else if (edit == "remove-first")
            editor.removeRow(editor.rows().first().id);
        else if (edit == "remove-all") {
            while (!editor.rows().isEmpty())
                editor.removeRow(editor.rows().first().id);
        } else if (edit == "change-back") {
            const QUuid id = editor.rows().first().id;
            editor.setHear(id, "other");
            QVERIFY(editor.showsSave());
            editor.setHear(id, "hear 0");
        }
        QCOMPARE(editor.showsSave(), showsSave);
        QCOMPARE(editor.cleaned().size(), cleaned);
        QCOMPARE(editor.canAdd(), canAdd);
        if (edit == "add-twins")
            QCOMPARE(editor.cleaned().first(), (VantorixMeetingChatTrigger{"Ada", "hi"}));
        // Revert gives every row a new identity and drops the edits.
        const QList<TriggersEditorModel::Row> before = editor.rows();
        editor.loadRows();
        QCOMPARE(editor.rows().size(), saved);
        QVERIFY(!editor.showsSave());
        if (!before.isEmpty() && !editor.rows().isEmpty())
            QVERIFY(before.first().id != editor.rows().first().id);
    }

    void theBannerDrawsOnlyWhatRunsOrWaits()
    {
        StoreRig rig;
        FakeCallRecordings recordings;
        rig.store->setCallRecordings(&recordings);
        QList<QUrl> opened;
        QStringList shownFiles;
        CallRecordingBannerModel banner({*rig.store, [] { return QStringLiteral("ann@example.com"); },
                                         [] {
                                             return meetingrules::LabelContext{
                                                 QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC), QLocale("de_DE"),
                                                 QTimeZone("UTC")};
                                         },
                                         [&opened](const QUrl &u) {
                                             opened << u;
                                             return true;
                                         },
                                         [&shownFiles](const QString &f) { shownFiles << f; }});
        QVERIFY(!banner.isVisible());
        recordings.setSession(CallRecordingSession{"r0", std::nullopt, 3725, true});
        QVERIFY(banner.isVisible());
        QCOMPARE(banner.sessionTitle(), QStringLiteral("Recording this computer\u2019s sound"));
        QCOMPARE(banner.elapsed(), QStringLiteral("1:02:05"));
        QVERIFY(banner.rows().isEmpty());
        recordings.setSession(std::nullopt);
        StoredCallRecording a;
        a.id = "a";
        a.ready = true;
        a.startedAt = "bad";
        StoredCallRecording b;
        b.id = "b";
        b.ready = true;
        b.title = "Plan";
        b.startedAt = "2026-01-05T09:00:00Z";
        b.problem = "Your plan has no minutes left.";
        b.upgradeURL = "https://vantorix.app/up";
        StoredCallRecording c = b;
        c.id = "c";
        c.upgradeURL = "not a url";
        c.owner = "bob@example.com";
        recordings.stored = {a, b, c};
        Q_EMIT recordings.changed();
        const auto rows = banner.rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).firstLine, QStringLiteral("Call recorded on this computer"));
        QCOMPARE(rows.at(0).secondLine, QStringLiteral("Waiting to upload."));
        QCOMPARE(rows.at(1).firstLine, QStringLiteral("Plan \u00b7 Today 09:00"));
        QVERIFY(rows.at(1).problem);
        QVERIFY(rows.at(1).upgrade);
        banner.openUpgrade("b");
        QCOMPARE(opened, QList<QUrl>{QUrl("https://vantorix.app/up")});
        banner.showInFolder("a");
        QCOMPARE(shownFiles, QStringList{"/tmp/a.aac"});
        // While one uploads: its row says so, its link hides, no "Try now".
        recordings.uploading = "b";
        const auto sending = banner.rows();
        QCOMPARE(sending.at(1).secondLine, QStringLiteral("Uploading\u2026"));
        QVERIFY(!sending.at(1).upgrade);
        QVERIFY(!sending.at(0).canTryNow);
        banner.tryNow("a");
        QVERIFY(recordings.tried.isEmpty());
        recordings.uploading.reset();
        banner.tryNow("a");
        QCOMPARE(recordings.tried, QStringList{"a"});
        rig.store->setCallRecordings(nullptr);
    }
};

VANTORIX_TEST(MeetingsModelsTest)
#include "tst_MeetingsModels.moc"
