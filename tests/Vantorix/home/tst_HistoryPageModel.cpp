// The History page's decisions: a service that cannot filter by device sets
// the device back to every device and loads once more; only the newest load
// shows; days split at midnight and today reads "Today"; thirteen
// applications give twelve chips by count; a search that finds nothing offers
// "Show everything"; a delete removes the row, or says why it did not.

#include "FakeHomeClient.h"

#include "home/HistoryPageModel.h"
#include "home/HomeSettings.h"
#include "home/TranscriptionPlayback.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "analytics/core/AnalyticsSettings.h"
#include "api/TranscriptionDeleteError.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/audio/memory/MemoryAudioUrlPlayer.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

TranscriptionHistoryItemResponse entry(const QString &id, const QString &text, const QDateTime &when,
                                       std::optional<QString> app = std::nullopt)
{
    TranscriptionHistoryItemResponse r;
    r.id = id;
    r.result = text;
    r.status = QStringLiteral("completed");
    r.created_at = when.toUTC().toString(Qt::ISODateWithMs);
    r.active_app = app;
    return r;
}

struct HistoryRig {
    // Noon, local time, on a fixed day.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toUTC()};
    UserDefaults defaults;
    FakeHomeClient client;
    MemoryAudioUrlPlayer player;
    std::optional<QString> appFilter;
    QStringList toasts;
    int dictionaryChanges = 0;
    std::unique_ptr<HistoryPageModel> model;

    HistoryRig()
    {
        client.history.platform_filter = true;
        client.history.transcriptions = {
            entry(QStringLiteral("t1"), QStringLiteral("Meeting notes for Tuesday"), now(), QStringLiteral("Notes")),
            entry(QStringLiteral("t2"), QStringLiteral("buy milk"), now().addSecs(-60), QStringLiteral("Chat"))};
    }
    QDateTime now() const { return clock.now(); }
    HistoryPageModel &make()
    {
        HomePageActions actions;
        actions.toast = [this](const QString &m, ToastType, double) { toasts << m; };
        actions.dictionaryChanged = [this] { ++dictionaryChanges; };
        model = std::make_unique<HistoryPageModel>(
            HistoryPageModel::Services{client, defaults, clock, player, appFilter, actions});
        return *model;
    }
    bool loaded()
    {
        return QTest::qWaitFor([this] { return !model->isLoading(); }, 2000);
    }
};

} // namespace

class HistoryPageModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void firstShowingLoadsTheLatest200()
    {
        HistoryRig rig;
        HistoryPageModel &m = rig.make();
        m.load();
        QCOMPARE(m.content(), HistoryPageModel::Content::Loading);
        QVERIFY(rig.loaded());
        QCOMPARE(rig.client.calls, QStringList{QStringLiteral("GET /history?limit=200&offset=0")});
        QCOMPARE(m.content(), HistoryPageModel::Content::Sections);
        QCOMPARE(m.items().size(), 2);
    }

    void aServiceWithoutDeviceFilterResetsTheDeviceAndLoadsOnce_data()
    {
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::newRow("false") << std::optional<bool>(false);
        QTest::newRow("missing") << std::optional<bool>();
    }
    void aServiceWithoutDeviceFilterResetsTheDeviceAndLoadsOnce()
    {
        QFETCH(std::optional<bool>, flag);
        HistoryRig rig;
        homesettings::write(rig.defaults, homesettings::historyDevice, QStringLiteral("android"));
        rig.client.history.platform_filter = flag;
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(QTest::qWaitFor([&] { return rig.client.platforms.size() == 2 && !m.isLoading(); }, 2000));
        QTest::qWait(30);
        QCOMPARE(rig.client.platforms, (QList<std::optional<QString>>{QStringLiteral("android"), std::nullopt}));
        QCOMPARE(m.device(), HistoryDevice::All);
        QCOMPARE(homesettings::read(rig.defaults, homesettings::historyDevice), QString());
        QVERIFY(!m.serverFiltersByDevice());
    }

    void onlyTheNewestLoadShows()
    {
        HistoryRig rig;
        HistoryPageModel &m = rig.make();
        const QString call = QStringLiteral("GET /history?limit=200&offset=0");
        rig.client.hold(call);
        m.load(); // every device, held
        rig.client.history.transcriptions = {entry(QStringLiteral("p1"), QStringLiteral("from the phone"), rig.now())};
        m.setDevice(HistoryDevice::Android); // the newer load answers first
        QVERIFY(QTest::qWaitFor([&] { return !m.items().isEmpty(); }, 2000));
        rig.client.release(call); // the older list, late
        QTest::qWait(50);
        QCOMPARE(m.items().size(), 1);
        QCOMPARE(m.items().first().id, QStringLiteral("p1"));
        QVERIFY(!m.isLoading());
    }

    void daysSplitAtMidnight()
    {
        HistoryRig rig;
        const QDate today = rig.now().toLocalTime().date();
        rig.client.history.transcriptions = {
            entry(QStringLiteral("a"), QStringLiteral("after"), QDateTime(today, QTime(0, 1))),
            entry(QStringLiteral("b"), QStringLiteral("before"), QDateTime(today.addDays(-1), QTime(23, 59))),
            entry(QStringLiteral("c"), QStringLiteral("older"), QDateTime(QDate(2025, 3, 4), QTime(9, 0)))};
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        const QList<HistoryPageModel::DayGroup> groups = m.dayGroups();
        QCOMPARE(groups.size(), 3);
        QCOMPARE(m.dayTitle(groups.at(0).day), QStringLiteral("Today"));
        QCOMPARE(m.dayTitle(groups.at(1).day), QStringLiteral("Yesterday"));
        QCOMPARE(m.dayTitle(groups.at(2).day), QStringLiteral("Tuesday, March 4, 2025"));
        QCOMPARE(HistoryPageModel::dayTitle(QDate(2026, 2, 2), today), QStringLiteral("Monday, February 2"));
    }

    void thirteenApplicationsGiveTwelveChipsByCount()
    {
        HistoryRig rig;
        QList<TranscriptionHistoryItemResponse> items;
        // App 0 once, App 1 twice … App 12 thirteen times; "notes" and "Notes" apart.
        for (int app = 0; app < 13; ++app)
            for (int n = 0; n <= app; ++n)
                items << entry(QStringLiteral("%1-%2").arg(app).arg(n), QStringLiteral("x"), rig.now(),
                               QStringLiteral("App %1").arg(app, 2, 10, QLatin1Char('0')));
        items << entry(QStringLiteral("n1"), QStringLiteral("x"), rig.now(), QStringLiteral("notes"))
              << entry(QStringLiteral("n2"), QStringLiteral("x"), rig.now(), QStringLiteral("Notes"));
        rig.client.history.transcriptions = items;
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        const QStringList chips = m.chipApps();
        QCOMPARE(chips.size(), 12);
        QCOMPARE(chips.first(), QStringLiteral("App 12"));
        QCOMPARE(chips.last(), QStringLiteral("App 01"));
        QCOMPARE(m.appOptions().mid(13), (QStringList{QStringLiteral("Notes"), QStringLiteral("notes")}));
        // Both letter cases are on for a filter that matches them ignoring case.
        m.chooseApp(QStringLiteral("notes"));
        QVERIFY(m.isChipOn(QStringLiteral("Notes")) && m.isChipOn(QStringLiteral("notes")));
        QCOMPARE(m.filteredItems().size(), 2);
        m.chooseApp(QStringLiteral("Notes")); // the chip that is on: clears
        QVERIFY(!m.appFilter());
    }

    void searchFindsTextAndApplicationsIgnoringCase()
    {
        HistoryRig rig;
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        m.setSearchText(QStringLiteral("MEETING"));
        QCOMPARE(m.filteredItems().size(), 1);
        m.setSearchText(QStringLiteral("chat"));
        QCOMPARE(m.filteredItems().first().id, QStringLiteral("t2"));
        QCOMPARE(m.subtitle(), QStringLiteral("2 transcriptions \u00B7 0 words")); // the search hides, the count stays
    }

    void nothingMatchesOffersShowEverything()
    {
        HistoryRig rig;
        homesettings::write(rig.defaults, homesettings::historyDevice, QStringLiteral("windows"));
        rig.appFilter = QStringLiteral("Notes");
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        m.setSearchText(QStringLiteral("zebra"));
        QCOMPARE(m.content(), HistoryPageModel::Content::Empty);
        QVERIFY(m.isFiltered());
        m.showEverything();
        QVERIFY(m.searchText().isEmpty());
        QVERIFY(!rig.appFilter);
        QCOMPARE(m.device(), HistoryDevice::All);
        QVERIFY(rig.loaded());
        QCOMPARE(rig.client.platforms.last(), std::optional<QString>());
        QCOMPARE(m.content(), HistoryPageModel::Content::Sections);
    }

    void subtitleCountsLoadedDictations()
    {
        HistoryRig rig;
        rig.client.history.transcriptions.removeLast();
        analyticssettings::write(rig.defaults, analyticssettings::totalWordsTranscribed, qint64(1234));
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        QCOMPARE(m.subtitle(), QStringLiteral("1 transcription \u00B7 1,234 words"));
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<int>("failure"); // 0 none, 1 not offered, 2 network
        QTest::addColumn<bool>("removed");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("deleted") << 0 << true << std::optional<QString>();
        QTest::newRow("not offered") << 1 << false
                                     << std::optional<QString>(QStringLiteral("Deleting isn\u2019t available yet."));
        QTest::newRow("network") << 2 << false
                                 << std::optional<QString>(QStringLiteral(
                                        "Couldn\u2019t delete it. Check your connection and try again."));
    }
    void deleteOutcomes()
    {
        QFETCH(int, failure);
        QFETCH(bool, removed);
        QFETCH(std::optional<QString>, error);
        HistoryRig rig;
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        const QString call = QStringLiteral("DELETE /t1");
        if (failure == 1)
            rig.client.fail(call, std::make_exception_ptr(TranscriptionDeleteError()));
        if (failure == 2)
            rig.client.fail(call, std::make_exception_ptr(APIError::networkError(QStringLiteral("refused"))));
        m.toggleOpen(QStringLiteral("t1"));
        m.requestDelete(m.items().first());
        m.confirmDelete();
        QVERIFY(m.isDeleting(QStringLiteral("t1")));
        m.confirmDelete(); // nothing pending: no second request
        QVERIFY(QTest::qWaitFor([&] { return !m.isDeleting(QStringLiteral("t1")); }, 2000));
        QCOMPARE(rig.client.calls.count(call), 1);
        QCOMPARE(m.items().size(), removed ? 1 : 2);
        QCOMPARE(m.deleteError(QStringLiteral("t1")), error);
        QCOMPARE(m.openItemID().has_value(), !removed);
        if (!error)
            return;
        // Trying again clears the message while the new request runs.
        rig.client.failing.clear();
        rig.client.hold(call);
        m.requestDelete(m.items().first());
        m.confirmDelete();
        QVERIFY(!m.deleteError(QStringLiteral("t1")));
        rig.client.release(call);
        QVERIFY(QTest::qWaitFor([&] { return m.items().size() == 1; }, 2000));
    }

    void deletingThePlayingDictationStopsIt()
    {
        HistoryRig rig;
        rig.client.audio.insert(QStringLiteral("t1"), QUrl(QStringLiteral("https://media.example.com/t1.wav")));
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        m.playback().toggle(QStringLiteral("t1"));
        QVERIFY(QTest::qWaitFor([&] { return m.playback().playingID().has_value(); }, 2000));
        m.requestDelete(m.items().first());
        m.cancelDelete(); // Cancel changes nothing
        QVERIFY(!m.pendingDelete());
        QVERIFY(rig.player.playing);
        m.requestDelete(m.items().first());
        m.confirmDelete();
        QVERIFY(QTest::qWaitFor([&] { return m.items().size() == 1; }, 2000));
        QVERIFY(!m.playback().playingID());
        QVERIFY(!rig.player.playing);
    }

    void addingAWordSendsItTrimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("blanks only") << "  \t " << QStringList();
        QTest::newRow("surrounded") << "  Vantorix \n" << QStringList{QStringLiteral("POST /words Vantorix")};
    }
    void addingAWordSendsItTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        HistoryRig rig;
        HistoryPageModel &m = rig.make();
        m.addWord(typed);
        QTest::qWait(50);
        QCOMPARE(rig.client.calls, calls);
        QCOMPARE(rig.dictionaryChanges, calls.size());
        QCOMPARE(rig.toasts,
                 calls.isEmpty() ? QStringList()
                                 : QStringList{QStringLiteral("\u201CVantorix\u201D added to your dictionary")});
    }

    void aFailedLoadKeepsTheItemsAndShowsTheError()
    {
        HistoryRig rig;
        HistoryPageModel &m = rig.make();
        m.load();
        QVERIFY(rig.loaded());
        rig.client.failWithStatus(QStringLiteral("GET /history?limit=200&offset=0"), 401);
        m.load();
        QCOMPARE(m.content(), HistoryPageModel::Content::Sections); // a refresh keeps the rows on screen
        QVERIFY(rig.loaded());
        QCOMPARE(m.content(), HistoryPageModel::Content::Error);
        QCOMPARE(m.loadError(), std::optional<QString>(QStringLiteral("Session expired. Please sign in again.")));
        QCOMPARE(m.items().size(), 2);
    }
};

VANTORIX_TEST(HistoryPageModelTest)
#include "tst_HistoryPageModel.moc"
