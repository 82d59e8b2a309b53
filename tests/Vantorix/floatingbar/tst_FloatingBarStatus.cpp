// The bar status: insertions, flashes, demonstrations, the cached sign-in
// check, missing permissions, the service out of reach and what the resting
// bar shows of it, and calls from other threads.

#include "floatingbar/BarContent.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"

#include "foundation/FoundationSettings.h"
#include "foundation/TokenReadAhead.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/TakeDisplayFeed.h"
#include "floatingbar/TakeSurfaceFacts.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "support/TakeStateDriver.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {
struct FloatingBarStatusRig {
    UserDefaults defaults;
    ManualClock clock;
    NotificationCenter notifications; // for a view model made beside the status
    std::optional<QString> token = QStringLiteral("tok");
    int tokenReads = 0;
    bool microphone = true;
    bool accessibility = true;
    std::unique_ptr<FloatingBarStatus> status;
    explicit FloatingBarStatusRig(TokenReadAhead *keyring = nullptr)
    {
        FloatingBarStatus::Services s;
        s.defaults = &defaults;
        s.clock = &clock;
        s.scheduler = &clock;
        s.loadAccessToken = [this] {
            ++tokenReads;
            return token;
        };
        s.microphoneAuthorized = [this] { return microphone; };
        s.accessibilityTrusted = [this] { return accessibility; };
        if (keyring)
            s.tokenReadRunning = [keyring](QObject *context, std::function<void()> then) {
                return keyring->whenAnsweredLater(context, std::move(then));
            };
        status = std::make_unique<FloatingBarStatus>(s);
    }
};
} // namespace

class tst_FloatingBarStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertionsCount();
    void insertionFailsafeFollowsLastBegin();
    void flashes();
    void demoExtends();
    void signInCheckIsCached();
    void signInFollowsTheKeyringsFirstAnswer_data();
    void signInFollowsTheKeyringsFirstAnswer();
    void missingAccessInOrder();
    void serviceUnreachable_data();
    void serviceUnreachable();
    void otherThreadsHopToMain();
    void focusCoordinator();
    void displayFeedDeliversEachChange();
    void surfaceFactsFollowTheTake_data();
    void surfaceFactsFollowTheTake();
};

void tst_FloatingBarStatus::insertionsCount()
{
    FloatingBarStatusRig r;
    QSignalSpy spy(r.status.get(), &FloatingBarStatus::isInsertingChanged);
    r.status->beginInsertion();
    r.status->beginInsertion();
    r.status->endInsertion();
    QVERIFY(r.status->isInserting());
    r.status->endInsertion();
    QVERIFY(!r.status->isInserting());
    r.status->endInsertion();
    QCOMPARE(r.status->insertionsInFlight(), 0);
    QVERIFY(!r.status->isInserting());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(r.clock.pendingTimers(), 0); // the failsafe went with the last end
}

void tst_FloatingBarStatus::insertionFailsafeFollowsLastBegin()
{
    FloatingBarStatusRig r;
    r.status->beginInsertion();
    r.clock.advance(6000);
    r.status->beginInsertion();
    r.clock.advance(9999);
    QVERIFY(r.status->isInserting());
    r.clock.advance(1);
    QVERIFY(!r.status->isInserting());
    QCOMPARE(r.status->insertionsInFlight(), 0);
}

void tst_FloatingBarStatus::flashes()
{
    FloatingBarStatusRig r;
    r.status->flash(TakeFlash::Typed);
    r.clock.advance(500);
    r.status->flash(TakeFlash::LimitReached);
    r.clock.advance(6999);
    QCOMPARE(r.status->flash(), std::optional<TakeFlash>(TakeFlash::LimitReached));
    r.clock.advance(1);
    QCOMPARE(r.status->flash(), std::nullopt);

    r.status->flash(TakeFlash::Typed);
    r.clock.advance(100);
    QSignalSpy spy(r.status.get(), &FloatingBarStatus::flashChanged);
    r.status->clearFlash();
    QCOMPARE(r.status->flash(), std::nullopt);
    QCOMPARE(r.clock.pendingTimers(), 0);
    r.clock.advance(1000);
    QCOMPARE(spy.count(), 1);
}

void tst_FloatingBarStatus::demoExtends()
{
    FloatingBarStatusRig r;
    r.status->showDemo(2.2);
    r.clock.advance(1000);
    r.status->showDemo(2.2);
    r.clock.advance(2199);
    QVERIFY(r.status->isDemoing());
    r.clock.advance(1);
    QVERIFY(!r.status->isDemoing());
}

void tst_FloatingBarStatus::signInFollowsTheKeyringsFirstAnswer_data()
{
    QTest::addColumn<bool>("tokenStored");
    QTest::newRow("token stored") << true;
    QTest::newRow("no token") << false;
}

// While the launch's read of the keyring runs, the bar keeps what it shows
// and reads nothing that would wait for the keyring; its answer is read when
// it comes.
void tst_FloatingBarStatus::signInFollowsTheKeyringsFirstAnswer()
{
    QFETCH(bool, tokenStored);
    TokenReadAhead keyring;
    keyring.begin();
    FloatingBarStatusRig r(&keyring);
    if (!tokenStored)
        r.token.reset();
    r.defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("a@example.com"));
    QSignalSpy changes(r.status.get(), &FloatingBarStatus::isSignedOutChanged);
    r.status->refresh();
    r.status->refresh();
    QVERIFY(!r.status->isSignedOut());
    QCOMPARE(r.tokenReads, 0);

    keyring.finish();
    QCOMPARE(r.tokenReads, 0); // the answer comes on the next turn of the event loop
    QCoreApplication::processEvents();
    QCOMPARE(r.tokenReads, 1);
    QCOMPARE(r.status->isSignedOut(), !tokenStored);
    QCOMPARE(changes.count(), tokenStored ? 0 : 1);
    r.status->refresh(); // then the cached check as before
    QCOMPARE(r.tokenReads, 1);
}

void tst_FloatingBarStatus::signInCheckIsCached()
{
    FloatingBarStatusRig r;
    r.status->refresh();
    QVERIFY(r.status->isSignedOut()); // no stored e-mail
    QCOMPARE(r.tokenReads, 0);

    r.defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("a@example.com"));
    r.status->refresh();
    QVERIFY(!r.status->isSignedOut());
    QCOMPARE(r.tokenReads, 1);

    // The token goes; within the minute the cache still says signed in.
    r.token.reset();
    r.clock.advance(59000);
    r.status->refresh();
    QVERIFY(!r.status->isSignedOut());
    QCOMPARE(r.tokenReads, 1);
    r.clock.advance(1000);
    r.status->refresh();
    QVERIFY(r.status->isSignedOut());
    QCOMPARE(r.tokenReads, 2);

    // Another address misses the cache at once; so does a cleared cache.
    r.token = QStringLiteral("tok");
    r.defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("b@example.com"));
    r.status->refresh();
    QVERIFY(!r.status->isSignedOut());
    QCOMPARE(r.tokenReads, 3);
    r.token = QString(); // empty counts as none
    r.status->clearTokenCheck();
    r.status->refresh();
    QVERIFY(r.status->isSignedOut());
    QCOMPARE(r.tokenReads, 4);
}

void tst_FloatingBarStatus::missingAccessInOrder()
{
    FloatingBarStatusRig r;
    r.microphone = false;
    r.accessibility = false;
    QSignalSpy spy(r.status.get(), &FloatingBarStatus::missingAccessChanged);
    r.status->refresh();
    QCOMPARE(r.status->missingAccess(), std::optional<MissingAccess>(MissingAccess::Microphone));
    r.status->refresh();
    QCOMPARE(spy.count(), 1); // unchanged values are not announced again
    r.microphone = true;
    r.status->refresh();
    QCOMPARE(r.status->missingAccess(), std::optional<MissingAccess>(MissingAccess::Accessibility));
    QVERIFY(r.status->needsFirstStep());
}

void tst_FloatingBarStatus::serviceUnreachable_data()
{
    // Steps: "down"/"up" the socket's connection, "+N" N ms later, "hover",
    // "signOut", "noMic".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<int>("changes"); // announcements of the unreachable state
    QTest::addColumn<int>("view"); // barcontent::RestingView
    using V = barcontent::RestingView;
    QTest::newRow("a drop shorter than the grace shows nothing")
        << QStringList{"down", "+6999", "up", "+10000"} << false << 0 << int(V::Handle);
    QTest::newRow("unconnected past the grace: unreachable")
        << QStringList{"down", "+7000"} << true << 1 << int(V::ServiceUnreachable);
    QTest::newRow("a second report of the drop does not restart the wait")
        << QStringList{"down", "+4000", "down", "+3000"} << true << 1 << int(V::ServiceUnreachable);
    QTest::newRow("connected again: over at once")
        << QStringList{"down", "+7000", "up"} << false << 2 << int(V::Handle);
    QTest::newRow("a later drop waits its own grace")
        << QStringList{"down", "+7000", "up", "down", "+6999"} << false << 2 << int(V::Handle);
    QTest::newRow("the hover hint under the pointer")
        << QStringList{"down", "+7000", "hover"} << true << 1 << int(V::HoldHint);
    QTest::newRow("signed out: the sign-in step instead")
        << QStringList{"down", "+7000", "signOut"} << true << 1 << int(V::FirstStep);
    QTest::newRow("microphone refused: the access step instead")
        << QStringList{"down", "+7000", "noMic"} << true << 1 << int(V::FirstStep);
}

void tst_FloatingBarStatus::serviceUnreachable()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, unreachable);
    QFETCH(int, changes);
    QFETCH(int, view);
    FloatingBarStatusRig r;
    r.defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("a@example.com"));
    r.status->refresh();
    QSignalSpy spy(r.status.get(), &FloatingBarStatus::isServiceUnreachableChanged);
    bool hovered = false;
    for (const QString &step : steps) {
        if (step == "down" || step == "up")
            r.status->setServiceConnected(step == "up");
        else if (step.startsWith('+'))
            r.clock.advance(step.mid(1).toLongLong());
        else if (step == "hover")
            hovered = true;
        else if (step == "signOut")
            r.token.reset();
        else if (step == "noMic")
            r.microphone = false;
    }
    r.status->clearTokenCheck();
    r.status->refresh();
    QCOMPARE(r.status->isServiceUnreachable(), unreachable);
    QCOMPARE(spy.count(), changes);
    barcontent::RestingInputs in;
    in.isHovered = hovered;
    in.isSignedOut = r.status->isSignedOut();
    in.missingAccess = r.status->missingAccess().has_value();
    in.serviceUnreachable = r.status->isServiceUnreachable();
    QCOMPARE(int(barcontent::restingView(in)), view);
}

void tst_FloatingBarStatus::otherThreadsHopToMain()
{
    FloatingBarStatusRig r;
    QThread *worker = QThread::create([&r] {
        r.status->setKeyReleased(true);
        r.status->beginInsertion();
        r.status->flash(TakeFlash::Typed);
    });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(!r.status->isKeyReleased()); // not yet: queued to the main thread
    QCoreApplication::processEvents();
    QVERIFY(r.status->isKeyReleased());
    QVERIFY(r.status->isInserting());
    QCOMPARE(r.status->flash(), std::optional<TakeFlash>(TakeFlash::Typed));
}

void tst_FloatingBarStatus::focusCoordinator()
{
    FloatingBarFocusCoordinator c;
    QSignalSpy token(&c, &FloatingBarFocusCoordinator::refocusTokenChanged);
    c.reassertFocus();
    QCOMPARE(c.refocusToken(), 0); // nothing to re-assert
    c.requestFocus(FloatingBarFocusCoordinator::Field::ChatInput);
    QCOMPARE(c.refocusToken(), 1);
    c.fieldDidBlur(FloatingBarFocusCoordinator::Field::WebCommandInput);
    QVERIFY(c.isFocused(FloatingBarFocusCoordinator::Field::ChatInput));
    c.reassertFocus();
    QCOMPARE(c.refocusToken(), 2);
    c.fieldDidBlur(FloatingBarFocusCoordinator::Field::ChatInput);
    QVERIFY(!c.lastFocusedField());
    QCOMPARE(token.count(), 2);
}

void tst_FloatingBarStatus::displayFeedDeliversEachChange()
{
    FloatingBarStatusRig r;
    ContentViewModel::Services vs;
    vs.defaults = &r.defaults;
    vs.clock = &r.clock;
    vs.scheduler = &r.clock;
    vs.notifications = &r.notifications;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    TakeDisplayFeed feed(vm, *r.status);
    QList<TakeDisplayState> seen;
    connect(&feed, &TakeDisplayFeed::stateDelivered, this, [&](const TakeDisplayState &s) { seen << s; });
    TakeStateDriver(vm).setIsRecording(true);
    r.status->setKeyReleased(true);
    QVERIFY(seen.isEmpty()); // delivered asynchronously
    QCoreApplication::processEvents();
    QCOMPARE(seen.size(), 3); // the initial state and one per change
    QVERIFY(!seen[0].recording);
    QVERIFY(seen[1].recording && !seen[1].keyReleased);
    QVERIFY(seen[2].recording && seen[2].keyReleased);
}

void tst_FloatingBarStatus::surfaceFactsFollowTheTake_data()
{
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("translationSetting");
    QTest::addColumn<QString>("nextTakeTarget"); // empty: none asked for this take
    QTest::addColumn<QString>("shownTarget"); // empty: none shown
    QTest::newRow("dictation, no translation") << false << false << QString() << QString();
    QTest::newRow("dictation, the setting's target") << false << true << QString() << QStringLiteral("de");
    QTest::newRow("this take's target before the setting's")
        << false << true << QStringLiteral("fr") << QStringLiteral("fr");
    QTest::newRow("chat takes are never translated") << true << true << QStringLiteral("fr") << QString();
}

void tst_FloatingBarStatus::surfaceFactsFollowTheTake()
{
    QFETCH(bool, chat);
    QFETCH(bool, translationSetting);
    QFETCH(QString, nextTakeTarget);
    QFETCH(QString, shownTarget);
    FloatingBarStatusRig r;
    ContentViewModel::Services vs;
    vs.defaults = &r.defaults;
    vs.clock = &r.clock;
    vs.scheduler = &r.clock;
    vs.notifications = &r.notifications;
    vs.fetchModelCatalog = false;
    ContentViewModel vm(vs);
    vm.preferences().setTranslationEnabled(translationSetting);
    vm.preferences().setSelectedTranslationLanguage(QStringLiteral("de"));
    vm.prepareTake(chat ? RecordingMode::ChatCompletion : RecordingMode::Transcription);
    if (!nextTakeTarget.isEmpty())
        vm.translateNextTake(TakeTranslation{QStringLiteral("auto"), nextTakeTarget});
    VoiceCommand search;
    search.iconColor = QStringLiteral("#112233");
    vm.presentPendingWebCommand(search);
    vm.flashExecutedCommand(QStringLiteral("globe"), QColor(0, 122, 255), std::nullopt, 2);
    TakeStateDriver::take(vm).activeRecordingTitle = QStringLiteral("Weekly planning");

    const TakeSurfaceFacts facts = TakeSurfaceFacts::read(vm);
    QCOMPARE(facts.isChat(), chat);
    QCOMPARE(facts.translationTarget,
             shownTarget.isEmpty() ? std::optional<QString>() : std::optional<QString>(shownTarget));
    QVERIFY(facts.pendingWebCommand);
    QCOMPARE(facts.pendingWebCommand->iconColor, QStringLiteral("#112233"));
    QCOMPARE(facts.executedCommandColor, std::optional<QColor>(QColor(0, 122, 255)));
    QCOMPARE(facts.activeRecordingTitle, std::optional<QString>(QStringLiteral("Weekly planning")));
}

VANTORIX_TEST(tst_FloatingBarStatus)
#include "tst_FloatingBarStatus.moc"
