// The notch island on a hand-driven clock: phases, showing and closing,
// haptics, window replacement and screen changes.

#include "floatingbar/FloatingBarHaptics.h"
#include "support/TakeStateDriver.h"
#include "floatingbar/MemoryFloatingPanel.h"
#include "floatingbar/NotchIslandController.h"

#include "SurfaceRig.h"
#include "support/TestRunner.h"
#include "support/VerboseLogging.h"

#include "platform/memory/MemoryHapticPerformer.h"

#include <QTest>

Q_DECLARE_METATYPE(TakeDisplayState)

namespace {
struct IslandRig : SurfaceRig {
    MemoryHapticPerformer performer;
    std::unique_ptr<FloatingBarHaptics> haptics;
    std::unique_ptr<NotchIslandController> island;
    QList<MemoryFloatingPanel *> panels;
    bool nextNeverOnScreen = false;
    int disposed = 0; // panels are deleted once disposed
    int upgrades = 0;
    explicit IslandRig(const QString &placement = QStringLiteral("notch"), bool notch = true)
        : SurfaceRig(placement, notch)
    {
        haptics = std::make_unique<FloatingBarHaptics>(performer, defaults, clock);
        NotchIslandController::Services s;
        s.status = status.get();
        s.screens = &screens;
        s.defaults = &defaults;
        s.clock = &clock;
        s.scheduler = &clock;
        s.haptics = haptics.get();
        s.makePanel = [this](NotchIslandController &) {
            auto p = std::make_unique<MemoryFloatingPanel>();
            p->offScreen = nextNeverOnScreen;
            p->onDispose = [this] { ++disposed; };
            panels << p.get();
            return p;
        };
        s.openUpgradePage = [this] { ++upgrades; };
        island = std::make_unique<NotchIslandController>(s);
        island->attach(vm.get());
        deliver();
    }
    MemoryFloatingPanel *panel() { return static_cast<MemoryFloatingPanel *>(island->panel()); }
};
} // namespace

class tst_NotchIslandController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phases_data();
    void phases();
    void takeOpensAndFolds();
    void placementElsewhereStillPlaysTakeHaptics();
    void noNotchNeverShows();
    void limitReachedTakesClicks();
    void commandInTheBarClosesTheIsland();
    void demoRestartsTheClock();
    void windowReplacedOncePerTake();
    void screenChanges();
};

void tst_NotchIslandController::phases_data()
{
    QTest::addColumn<TakeDisplayState>("state");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("phase"); // -1 none
    auto st = [](auto f) {
        TakeDisplayState s;
        f(s);
        return s;
    };
    QTest::newRow("rest") << TakeDisplayState{} << false << -1;
    QTest::newRow("active mode") << st([](auto &s) {
        s.activeMode = true;
        s.recording = true;
    }) << false << -1;
    QTest::newRow("recording") << st([](auto &s) {
        s.recording = true;
        s.flash = TakeFlash::Typed;
    }) << false << 0;
    QTest::newRow("inserting") << st([](auto &s) { s.inserting = true; }) << false << 1;
    QTest::newRow("typed") << st([](auto &s) { s.flash = TakeFlash::Typed; }) << true << 2;
    QTest::newRow("limit") << st([](auto &s) { s.flash = TakeFlash::LimitReached; }) << false << 3;
    QTest::newRow("demo") << TakeDisplayState{} << true << 0;
}

void tst_NotchIslandController::phases()
{
    QFETCH(TakeDisplayState, state);
    QFETCH(bool, demo);
    QFETCH(int, phase);
    const auto d = NotchIslandController::derivePhase(state, demo);
    QCOMPARE(d.phase ? int(*d.phase) : -1, phase);
    QCOMPARE(d.demo, demo && phase == 0 && !state.recording);
}

void tst_NotchIslandController::takeOpensAndFolds()
{
    IslandRig r;
    QVERIFY(!r.island->panel());
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    QVERIFY(r.panel() && r.panel()->isVisible());
    QCOMPARE(r.panel()->frame(), QRectF(1512 / 2.0 - (185 + 220) / 2.0, 982 - 32 - 16, 405, 48));
    QVERIFY(r.status->isOnNotch());
    QVERIFY(!r.island->model().isOpen());
    r.clock.advance(0);
    QVERIFY(r.island->model().isOpen());
    QCOMPARE(r.island->model().phase(), NotchIslandPhase::Listening);
    r.clock.advance(100); // the take-start haptic's second pulse
    QVERIFY(r.panel()->ignoresMouse);

    r.status->setKeyReleased(true);
    TakeStateDriver(*r.vm).setIsRecording(false);
    TakeStateDriver(*r.vm).setIsTranscribing(true);
    r.deliver();
    QVERIFY(!r.status->isKeyReleased()); // reset when recording ends
    r.clock.advance(0);
    QCOMPARE(r.island->model().phase(), NotchIslandPhase::Writing);
    TakeStateDriver(*r.vm).setIsTranscribing(false);
    r.status->flash(TakeFlash::Typed);
    r.deliver();
    QCOMPARE(r.island->model().phase(), NotchIslandPhase::Typed);
    r.clock.advance(700); // the flash ends
    r.deliver();
    r.clock.advance(0); // the close runs one turn later
    QVERIFY(!r.island->model().isOpen());
    QVERIFY(!r.status->isOnNotch());
    QCOMPARE(r.island->model().phase(), NotchIslandPhase::Typed); // kept while folding
    QVERIFY(r.panel()->isVisible());
    r.clock.advance(449);
    QVERIFY(r.panel()->isVisible());
    r.clock.advance(1);
    QVERIFY(!r.panel()->isVisible());
    // Listening (two pulses), writing, typed.
    QCOMPARE(
        r.performer.performed,
        (QList<HapticPerformer::Pattern>{HapticPerformer::Pattern::LevelChange, HapticPerformer::Pattern::LevelChange,
                                         HapticPerformer::Pattern::Generic, HapticPerformer::Pattern::Alignment}));
}

void tst_NotchIslandController::placementElsewhereStillPlaysTakeHaptics()
{
    IslandRig r(QStringLiteral("bottom"));
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.status->setKeyReleased(true);
    TakeStateDriver(*r.vm).setIsRecording(false);
    r.deliver();
    QVERIFY(!r.island->panel());
    QVERIFY(!r.status->isKeyReleased());
    r.clock.advance(100);
    QCOMPARE(r.performer.performed.size(), 3);
    // The same flash twice without a clear plays once; cleared in between, twice.
    r.status->flash(TakeFlash::LimitReached);
    r.deliver();
    r.status->flash(TakeFlash::LimitReached);
    r.deliver();
    QCOMPARE(r.performer.performed.size(), 4);
    r.status->clearFlash();
    r.deliver();
    r.status->flash(TakeFlash::LimitReached);
    r.deliver();
    QCOMPARE(r.performer.performed.size(), 5);
}

void tst_NotchIslandController::noNotchNeverShows()
{
    IslandRig r(QStringLiteral("notch"), false);
    const testsupport::VerboseLogging verbose;
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(!r.island->panel());
    QVERIFY(!r.status->isOnNotch());
}

void tst_NotchIslandController::limitReachedTakesClicks()
{
    IslandRig r;
    r.status->flash(TakeFlash::LimitReached);
    r.deliver();
    r.clock.advance(0);
    QCOMPARE(r.island->model().phase(), NotchIslandPhase::LimitReached);
    QVERIFY(!r.panel()->ignoresMouse);
    r.island->openUpgrade();
    QCOMPARE(r.upgrades, 1);
    QVERIFY(!r.status->flash());
    r.deliver();
    r.clock.advance(0);
    QVERIFY(!r.island->model().isOpen());
}

void tst_NotchIslandController::commandInTheBarClosesTheIsland()
{
    IslandRig r;
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(r.island->model().isOpen());
    VoiceCommand cmd;
    cmd.id = QStringLiteral("c1");
    r.vm->presentPendingWebCommand(cmd);
    TakeStateDriver(*r.vm).setAudioLevel(0.5f); // any later state change applies it
    r.status->setKeyReleased(true);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(!r.island->model().isOpen());
}

void tst_NotchIslandController::demoRestartsTheClock()
{
    IslandRig r;
    r.clock.advance(5000);
    r.status->showDemo(2.2);
    r.deliver();
    QVERIFY(r.island->model().isDemo());
    QCOMPARE(r.island->model().takeStarted(), r.clock.now());
    r.clock.advance(0);
    QVERIFY(r.island->model().isOpen());
    r.clock.advance(2200);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(!r.island->model().isOpen());
}

void tst_NotchIslandController::windowReplacedOncePerTake()
{
    IslandRig r;
    r.nextNeverOnScreen = true;
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(50);
    QCOMPARE(r.panels.size(), 2); // replaced once
    QCOMPARE(r.disposed, 1);
    QCOMPARE(r.island->windowsReplacedThisTake(), 1);
    r.clock.advance(50);
    QCOMPARE(r.panels.size(), 2); // the second failure is left
    TakeStateDriver(*r.vm).setIsRecording(false);
    r.deliver();
    r.clock.advance(1000);
    TakeStateDriver(*r.vm).setIsRecording(true); // a new take may replace it again
    r.deliver();
    QCOMPARE(r.island->windowsReplacedThisTake(), 0);
    r.clock.advance(50);
    QCOMPARE(r.panels.size(), 3);
}

void tst_NotchIslandController::screenChanges()
{
    IslandRig r;
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(0);
    MemoryFloatingPanel *first = r.panel();
    // An external screen arrives; the notched screen stays as it was.
    r.screens.setScreens(
        {r.screens.screens().first(), MemoryScreenProvider::plainScreen("External", QRectF(1512, 0, 1920, 1080))});
    r.island->screensChanged();
    QCOMPARE(r.panel(), first);
    QVERIFY(r.island->model().isOpen());
    // The built-in screen's resolution changes: out at once, back in a new panel.
    r.screens.setScreens({MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1728, 1117), 185, 32)});
    r.island->screensChanged();
    QCOMPARE(r.disposed, 1);
    QCOMPARE(r.panels.size(), 2);
    QCOMPARE(r.panel()->frame().y(), 1117.0 - 48);
}

VANTORIX_TEST(tst_NotchIslandController)
#include "tst_NotchIslandController.moc"
