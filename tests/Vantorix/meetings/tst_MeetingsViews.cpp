// The meetings widgets rendered offscreen over their models: the page's
// states and cards, the sheet's fields, the detail view's transcript, the
// settings card and the phrase editor.
#include "FakeCallRecordings.h"
#include "StoreRig.h"

#include "meetings/MeetingsPageModel.h"
#include "meetings/MeetingSettingsModel.h"
#include "meetings/views/CallRecordingBanner.h"
#include "meetings/views/MeetingDetailView.h"
#include "settings/components/views/SearchIconField.h"
#include "meetings/views/MeetingHistoryCard.h"
#include "meetings/views/MeetingSettingsSection.h"
#include "meetings/views/MeetingTriggersEditor.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "meetings/views/MeetingsPage.h"
#include "meetings/views/NewMeetingSheet.h"
#include "settings/views/DesktopPalette.h"
#include "settings/views/SettingsRow.h"
#include "support/PastTheEdge.h"
#include "support/TestRunner.h"
#include "meetings/views/UpcomingMeetingRow.h"
#include "transcription/TranscriptionModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace meetingstest;

namespace {

struct ViewRig {
    StoreRig rig;
    FakeCallRecordings recordings;
    QStringList toasts;
    QStringList copied;
    MeetingsViewServices services{*rig.store,
                                  *rig.f.api,
                                  rig.clock,
                                  rig.settings(),
                                  [] {
                                      return meetingrules::LabelContext{
                                          QDateTime(QDate(2026, 1, 5), QTime(12, 0), Qt::UTC), QLocale("de_DE"),
                                          QTimeZone("UTC")};
                                  },
                                  [] { return QList<TranscriptionModel>(); },
                                  [](const QUrl &) { return true; },
                                  [] { return std::optional<QString>(); },
                                  [this](const QString &t) { copied << t; },
                                  [] { return QStringLiteral("https://vantorix.app"); },
                                  [] { return QStringLiteral("ann@example.com"); },
                                  [](const QString &) {},
                                  [this](const QString &t) { toasts << t; }};
    ViewRig() { rig.store->setCallRecordings(&recordings); }
    ~ViewRig() { rig.store->setCallRecordings(nullptr); }
};

} // namespace

class MeetingsViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePageShowsItsStates()
    {
        ViewRig v;
        QVERIFY(v.rig.f.started);
        MeetingsPageModel model(*v.rig.store, v.services.toast);
        MeetingsPage page(model, v.services);
        page.resize(900, 700);
        page.show();
        // Signed out: the help, no spinner, no cards; nothing recorded: no banner.
        QCOMPARE(page.emptyTitle()->text(), QStringLiteral("No meetings yet"));
        QVERIFY(page.emptyTitle()->isVisible());
        QVERIFY(!page.banner()->isVisible());
        v.rig.signIn();
        v.rig.served().meetings << meetingJson("a", "scheduled") << meetingJson("b", "done");
        v.rig.run(v.rig.store->refreshMeetings());
        QTRY_COMPARE(page.cards().size(), 2);
        QVERIFY(!page.emptyTitle()->isVisible());
        MeetingHistoryCard *scheduled = page.cards().first();
        QCOMPARE(scheduled->statusLabel()->appearance().text, QStringLiteral("Notetaker scheduled"));
        QVERIFY(!page.cards().at(1)->statusLabel()->isVisible());
        // The hover button shows only under the pointer.
        QTRY_VERIFY(scheduled->isVisible());
        QVERIFY(!scheduled->stopButton()->isVisible());
        scheduled->setHovered(true);
        QVERIFY(scheduled->stopButton()->isVisible());
        QCOMPARE(scheduled->stopButton()->text(), QStringLiteral("Cancel notetaker"));
        // A recording here brings the banner.
        v.recordings.setSession(CallRecordingSession{"r", QStringLiteral("Zoom"), 5, false});
        QVERIFY(page.banner()->isVisible());
        page.search()->setText(QStringLiteral("nothing like it"));
        QTRY_COMPARE(page.emptyTitle()->text(), QStringLiteral("No meeting matches"));
        QVERIFY(page.cards().isEmpty());
        page.hide();
        QVERIFY(!v.rig.store->isPolling());
    }

    void theSheetAndTheDetailView()
    {
        ViewRig v;
        QVERIFY(v.rig.f.started);
        v.rig.signIn();
        QJsonObject done = meetingJson("d", "done");
        done.insert("summary", "We agreed.");
        done.insert("key_points", QJsonArray{"Ship it"});
        done.insert("automations", QJsonObject{{"recap_to", QJsonArray{"ann@example.com"}}});
        done.insert("segments",
                    QJsonArray{QJsonObject{{"speaker", "Ann"}, {"start", 0}, {"end", 2}, {"text", "Let us agree."}},
                               QJsonObject{{"start", 3725}, {"end", 3726}, {"text", "Yes."}}});
        v.rig.served().meetings << done;
        MeetingsPageModel model(*v.rig.store, v.services.toast);
        MeetingsPage page(model, v.services);
        page.show();
        model.open(MeetingsRequest{QStringLiteral("Webex")});
        QTRY_VERIFY(page.newMeetingSheet());
        NewMeetingSheet *sheet = page.newMeetingSheet();
        QCOMPARE(sheet->hintLabel()->text(), QStringLiteral("Paste your Webex call's invite link."));
        QVERIFY(!sheet->sendButton()->isEnabled());
        QTest::keyClicks(sheet->linkField(), QStringLiteral("https://zoom.us/j/7"));
        QVERIFY(sheet->sendButton()->isEnabled());
        QCOMPARE(sheet->recordButton()->text(), QStringLiteral("Record on this computer"));
        sheet->close();

        v.rig.run(v.rig.store->refreshMeetings());
        QTRY_COMPARE(page.cards().size(), 1);
        page.openDetail(page.cards().first()->meeting());
        MeetingDetailView *detail = page.detailView();
        QVERIFY(detail);
        // The list's copy has no transcript: it loads, under the notes.
        QCOMPARE(detail->transcriptNote()->text(), QStringLiteral("Loading the transcript\u2026"));
        const QString notes = QStringLiteral("Summary\nWe agreed.\n\nKey points\n\u2022  Ship it\n\n"
                                             "\u2709 Notes emailed to ann@example.com");
        QCOMPARE(detail->columnText()->toPlainText(), notes);
        QTRY_VERIFY(detail->model().hasLoaded());
        QVERIFY(!detail->transcriptNote()->isVisible());
        // A done meeting without a status detail has no status row at all.
        QVERIFY(!detail->statusRow());
        QVERIFY(detail->columnText()->isVisible());
        QCOMPARE(detail->columnText()->toPlainText(),
                 notes + QStringLiteral("\n\nTranscript\nAnn  00:00\nLet us agree.\n1:02:05\nYes."));
        // Drawn: headings bold, the bullet and the e-mail line dimmed; the
        // speaker bold, the time dimmed (not the words); a segment without a
        // speaker has only its time.
        QTextDocument *document = detail->columnText()->document();
        detail->columnText()->viewport()->grab();
        const auto formatsOf = [document](int block) { return document->findBlockByNumber(block).layout()->formats(); };
        for (const int heading : {0, 3, 8}) {
            const QList<QTextLayout::FormatRange> h = formatsOf(heading);
            QCOMPARE(h.size(), 1);
            QCOMPARE(std::pair(h.at(0).start, h.at(0).length),
                     std::pair(0, int(document->findBlockByNumber(heading).text().size())));
            QCOMPARE(h.at(0).format.fontWeight(), int(QFont::DemiBold));
        }
        QVERIFY(formatsOf(1).isEmpty()); // the summary as it is
        const QList<QTextLayout::FormatRange> bullet = formatsOf(4);
        QCOMPARE(bullet.size(), 1);
        QCOMPARE(std::pair(bullet.at(0).start, bullet.at(0).length), std::pair(0, 1));
        QVERIFY(bullet.at(0).format.hasProperty(QTextFormat::ForegroundBrush));
        const QList<QTextLayout::FormatRange> email = formatsOf(6);
        QCOMPARE(email.size(), 1);
        QCOMPARE(email.at(0).format.foreground().color(), desktoppalette::secondary(detail->palette()));
        const QList<QTextLayout::FormatRange> ann = formatsOf(9);
        QCOMPARE(ann.size(), 2);
        QCOMPARE(std::pair(ann.at(0).start, ann.at(0).length), std::pair(0, 3));
        QCOMPARE(ann.at(0).format.fontWeight(), int(QFont::DemiBold));
        QCOMPARE(std::pair(ann.at(1).start, ann.at(1).length), std::pair(5, 5));
        QVERIFY(ann.at(1).format.hasProperty(QTextFormat::ForegroundBrush));
        const QList<QTextLayout::FormatRange> alone = formatsOf(10);
        QCOMPARE(alone.size(), 1);
        QCOMPARE(std::pair(alone.at(0).start, alone.at(0).length), std::pair(0, 7));
        // One block per segment, its words on the block's second line.
        QCOMPARE(document->blockCount(), 11);
        detail->copyNotesButton()->click();
        QCOMPARE(v.toasts, QStringList{"Notes copied"});
        QCOMPARE(v.copied.size(), 1);
        QVERIFY(detail->transcribeAgainButton()->isVisible());
        detail->close();
    }

    // An answer of 10,000 meetings to a list of 50 asked for: the page shows
    // 50 cards. A refresh that changes one meeting makes no card and moves
    // none; a new meeting in front makes one card.
    void aHugeAnswerShowsWhatWasAskedAndARefreshTouchesOnlyWhatChanged()
    {
        ViewRig v;
        QVERIFY(v.rig.f.started);
        v.rig.signIn();
        MeetingsPageModel model(*v.rig.store, v.services.toast);
        MeetingsPage page(model, v.services);
        page.resize(900, 700);
        v.rig.f.state().addFailure(hugeListAnswer(10000));
        v.rig.run(v.rig.store->refreshMeetings());
        QCOMPARE(page.cards().size(), MeetingsStore::kListLimit);
        QCOMPARE(page.work().cardsMade, MeetingsStore::kListLimit);
        const QList<MeetingHistoryCard *> first = page.cards();
        const MeetingsPage::Work before = page.work();

        VantorixMeeting changed = v.rig.store->meetings().at(7);
        changed.status = QStringLiteral("recording");
        v.rig.store->upsert(changed);
        QCOMPARE(page.cards(), first);
        QCOMPARE(page.work().cardsMade, before.cardsMade);
        QCOMPARE(page.work().cardsMoved, before.cardsMoved);
        QCOMPARE(page.cards().at(7)->meeting().status, QStringLiteral("recording"));

        VantorixMeeting fresh = changed;
        fresh.id = QStringLiteral("new");
        v.rig.store->upsert(fresh);
        QCOMPARE(page.cards().size(), MeetingsStore::kListLimit + 1);
        QCOMPARE(page.cards().mid(1), first);
        QCOMPARE(page.work().cardsMade, before.cardsMade + 1);
        // The new card goes in front; the others keep their places among themselves.
        QCOMPARE(page.work().cardsMoved, before.cardsMoved + 1);
    }

    // The calendar's rows arrive after the sheet opened: it grows to hold
    // them all, each at its full height.
    void theSheetGrowsForItsCalendarRows()
    {
        ViewRig v;
        QVERIFY(v.rig.f.started);
        v.rig.signIn();
        for (int i = 0; i < 4; ++i)
            v.rig.served().events << QJsonObject{{"calendar_provider", "google"},
                                                 {"event_id", QString::number(i)},
                                                 {"title", QStringLiteral("Weekly planning %1").arg(i)},
                                                 {"starts_at", "2026-01-05T14:00:00Z"},
                                                 {"meeting_url", "https://meet.google.com/e" + QString::number(i)},
                                                 {"platform", "google_meet"},
                                                 {"platform_name", "Google Meet"},
                                                 {"attendees", QJsonArray()}};
        v.rig.served().calendars = QJsonObject{{"google", true}, {"outlook", false}};
        MeetingsPageModel model(*v.rig.store, v.services.toast);
        MeetingsPage page(model, v.services);
        page.show();
        page.newMeetingButton()->click();
        QTRY_VERIFY(page.newMeetingSheet());
        NewMeetingSheet *sheet = page.newMeetingSheet();
        QTRY_VERIFY(sheet->isVisible());
        const int before = sheet->height();
        QTRY_COMPARE(sheet->calendarPart()->findChildren<UpcomingMeetingRow *>().size(), 4);
        QTRY_VERIFY(sheet->height() > before);
        // Each row at its full height once the sheet has grown to what it holds.
        const auto rowsWhole = [sheet] {
            for (UpcomingMeetingRow *row : sheet->calendarPart()->findChildren<UpcomingMeetingRow *>())
                if (row->height() < row->sizeHint().height())
                    return false;
            return true;
        };
        QTRY_VERIFY(rowsWhole());
        for (UpcomingMeetingRow *row : sheet->calendarPart()->findChildren<UpcomingMeetingRow *>()) {
            QVERIFY2(row->height() >= row->sizeHint().height(),
                     qPrintable(QStringLiteral("%1 < %2").arg(row->height()).arg(row->sizeHint().height())));
            QVERIFY(row->mapTo(sheet, QPoint(0, row->height())).y() <= sheet->height());
        }
        sheet->close();
    }

    void theSettingsCard()
    {
        ViewRig v;
        QVERIFY(v.rig.f.started);
        auto defaults = std::make_shared<UserDefaults>();
        MeetingSettingsModel model(*v.rig.store, [defaults]() -> UserDefaults & { return *defaults; }, {});
        MeetingSettingsSection section(model, {});
        section.show();
        // Signed out: the sign-in sentence in place of the service's settings.
        QVERIFY(section.signInLabel()->isVisible());
        QVERIFY(!section.settingsBlock()->isVisible());
        v.rig.signIn();
        v.rig.run(v.rig.store->refreshSettings());
        QTRY_VERIFY(section.settingsBlock()->isVisible());
        QVERIFY(!section.signInLabel()->isVisible());
        QCOMPARE(section.qualityRow()->subtitle(),
                 QStringLiteral("Off: meetings use the model you picked under Model & Language "
                                "(microsoft/mai-transcribe-2)"));
        QVERIFY(section.chatRow()->subtitle().contains(QStringLiteral("\"Vantorix\"")));
        // A failed change shows the store's notice.
        v.rig.served().refusal = "payment";
        v.rig.served().refusalDetail = QJsonObject{{"message", "Upgrade to change this."}};
        section.autoJoinRow()->toggled(true);
        QTRY_VERIFY(section.noticeRow()->isVisible());
        QCOMPARE(section.noticeRow()->message()->text(), QStringLiteral("Upgrade to change this."));
        QVERIFY(!section.autoJoinRow()->isOn());
    }

    // A title of 100,000 unbroken characters, and a status detail and summary
    // like it, widen neither the page nor the detail window: the card cuts
    // the title to its line, the detail's header to two lines, and every
    // button and the close control stay on the window.
    void anUnbrokenTitleWidensNothing()
    {
        ViewRig v;
        QVERIFY(v.rig.f.started);
        v.rig.signIn();
        QJsonObject meeting = meetingJson("long", "processing");
        meeting.insert("title", QString(100000, QLatin1Char('W')));
        meeting.insert("status_detail", QString(100000, QLatin1Char('d')));
        meeting.insert("summary", QString(100000, QLatin1Char('s')));
        v.rig.served().meetings << meeting;
        MeetingsPageModel model(*v.rig.store, v.services.toast);
        MeetingsPage page(model, v.services);
        page.resize(900, 700);
        page.show();
        v.rig.run(v.rig.store->refreshMeetings());
        QTRY_COMPARE(page.cards().size(), 1);
        QTRY_VERIFY(page.cards().first()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList past = testsupport::pastTheRightEdge(&page);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral("; "))));
        const auto *cardTitle = page.cards().first()->findChild<QLabel *>(QStringLiteral("meeting-card-title"));
        QVERIFY(cardTitle);
        QVERIFY2(cardTitle->property("shownText").toString().endsWith(QStringLiteral("\u2026")),
                 qPrintable(cardTitle->property("shownText").toString().left(80)));

        page.openDetail(page.cards().first()->meeting());
        MeetingDetailView *detail = page.detailView();
        QVERIFY(detail);
        QTRY_VERIFY(detail->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList pastInDetail = testsupport::pastTheRightEdge(detail);
        QVERIFY2(pastInDetail.isEmpty(), qPrintable(pastInDetail.join(QStringLiteral("; "))));
        QVERIFY2(detail->width() <= detail->screen()->geometry().width(), qPrintable(QString::number(detail->width())));
        const auto *title = detail->findChild<QLabel *>(QStringLiteral("meeting-detail-title"));
        QVERIFY(title);
        const QString shown = title->property("shownText").toString();
        QVERIFY2(shown.endsWith(QStringLiteral("\u2026")) && shown.count(QLatin1Char('\n')) == 1,
                 qPrintable(shown.left(80)));
        detail->close();
    }

    void thePhraseEditorStopsAtTwentyRows()
    {
        TriggersEditorModel model;
        MeetingTriggersEditor editor(model);
        editor.show();
        QVERIFY(!editor.saveLine()->isVisible());
        for (int i = 0; i < TriggersEditorModel::kMaxRows; ++i)
            editor.addButton()->click();
        QCOMPARE(editor.rowCount(), 20);
        QVERIFY(!editor.addButton()->isEnabled());
        model.removeRow(model.rows().first().id);
        QVERIFY(editor.addButton()->isEnabled());
        QVERIFY(!editor.saveLine()->isVisible());
    }
};

VANTORIX_TEST(MeetingsViewsTest)
#include "tst_MeetingsViews.moc"
