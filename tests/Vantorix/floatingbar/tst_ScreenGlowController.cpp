// The screen glow on a hand-driven clock: phases, show and hide timing, the
// level sampler, and the toast cards.

#include "floatingbar/CompactNotificationController.h"
#include "support/TakeStateDriver.h"
#include "floatingbar/MemoryCardSurfaces.h"
#include "floatingbar/MemoryFloatingPanel.h"
#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/ToastCardPresenter.h"

#include "SurfaceRig.h"
#include "support/TestRunner.h"

#include <QTest>

namespace {
struct GlowRig : SurfaceRig {
    std::unique_ptr<ScreenGlowController> glow;
    MemoryFloatingPanel *panel = nullptr;
    explicit GlowRig(const QString &placement = QStringLiteral("glow")) : SurfaceRig(placement)
    {
        ScreenGlowController::Services s;
        s.status = status.get();
        s.screens = &screens;
        s.defaults = &defaults;
        s.clock = &clock;
        s.scheduler = &clock;
        s.makePanel = [this](ScreenGlowController &) {
            auto p = std::make_unique<MemoryFloatingPanel>();
            panel = p.get();
            return p;
        };
        glow = std::make_unique<ScreenGlowController>(s);
        glow->attach(vm.get());
        deliver();
    }
};
} // namespace

class tst_ScreenGlowController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phases();
    void takeShowsAndFades();
    void otherPlacementsAndCommandsHide();
    void levelFollowsTheMicrophone();
    void toastsBecomeOneCard();
};

void tst_ScreenGlowController::phases()
{
    TakeDisplayState s;
    QVERIFY(!ScreenGlowController::derivePhase(s, false).phase);
    s.flash = TakeFlash::Typed; // flashes play no part
    QVERIFY(!ScreenGlowController::derivePhase(s, false).phase);
    QCOMPARE(*ScreenGlowController::derivePhase(s, true).phase, ScreenGlowPhase::Listening);
    QVERIFY(ScreenGlowController::derivePhase(s, true).demo);
    s.recording = true;
    QCOMPARE(*ScreenGlowController::derivePhase(s, false).phase, ScreenGlowPhase::Listening);
    s.keyReleased = true;
    QCOMPARE(*ScreenGlowController::derivePhase(s, false).phase, ScreenGlowPhase::Working);
    s.recording = false;
    s.inserting = true;
    QCOMPARE(*ScreenGlowController::derivePhase(s, false).phase, ScreenGlowPhase::Working);
    s.activeMode = true;
    QVERIFY(!ScreenGlowController::derivePhase(s, true).phase);
}

void tst_ScreenGlowController::takeShowsAndFades()
{
    GlowRig r;
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    QVERIFY(r.panel && r.panel->isVisible());
    QCOMPARE(r.panel->frame(), QRectF(0, 0, 1440, 900)); // the full frame, not the visible one
    QVERIFY(!r.glow->model().isOn());
    r.clock.advance(0);
    QVERIFY(r.glow->model().isOn());
    QVERIFY(r.glow->levelTimerRunning());
    TakeStateDriver(*r.vm).setIsRecording(false);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(!r.glow->model().isOn());
    QVERIFY(!r.glow->levelTimerRunning());
    r.clock.advance(300);
    // A new take within the 0.45 s keeps the panel.
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(200);
    QVERIFY(r.panel->isVisible());
    QVERIFY(r.glow->model().isOn());
    TakeStateDriver(*r.vm).setIsRecording(false);
    r.deliver();
    r.clock.advance(450);
    QVERIFY(!r.panel->isVisible());
    // Screen changes hide at once.
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(0);
    r.glow->screensChanged();
    QVERIFY(!r.panel->isVisible());
}

void tst_ScreenGlowController::otherPlacementsAndCommandsHide()
{
    GlowRig b(QStringLiteral("bottom"));
    TakeStateDriver(*b.vm).setIsRecording(true);
    b.deliver();
    QVERIFY(!b.panel);

    GlowRig r;
    r.vm->prepareTake(RecordingMode::ChatCompletion);
    TakeStateDriver(*r.vm).setIsRecording(true);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(r.glow->model().isChat());
    TakeStateDriver(*r.vm).setIsActiveRecordingMode(true);
    r.deliver();
    r.clock.advance(0);
    QVERIFY(!r.glow->model().isOn());
}

void tst_ScreenGlowController::levelFollowsTheMicrophone()
{
    GlowRig r;
    TakeStateDriver(*r.vm).setIsRecording(true);
    TakeStateDriver(*r.vm).setAudioLevel(1.5f); // clamped to 1
    r.deliver();
    r.clock.advance(33);
    QCOMPARE(r.glow->model().level(), 0.3);
    r.clock.advance(33);
    QCOMPARE(r.glow->model().level(), 0.3 + 0.7 * 0.3);
    TakeStateDriver(*r.vm).setAudioLevel(0);
    r.clock.advance(33 * 60);
    QVERIFY(r.glow->model().level() < 0.01);
    const double settled = r.glow->model().level();
    r.clock.advance(33);
    QCOMPARE(r.glow->model().level(), settled); // steps of 0.002 or less are not written
}

void tst_ScreenGlowController::toastsBecomeOneCard()
{
    SurfaceRig r;
    MemoryCardSurfaces surfaces;
    CompactNotificationController::Services s;
    s.screens = &r.screens;
    s.defaults = &r.defaults;
    s.scheduler = &r.clock;
    s.surfaces = &surfaces;
    CompactNotificationController cards(s);
    ToastCardPresenter toasts(*r.vm, cards);
    r.vm->presentToast(QStringLiteral("✅ Saved"), ToastType::Success, 3);
    r.vm->presentToast(QStringLiteral("❌ Failed ⚠️x"), ToastType::Error, 3);
    r.deliver();
    QCOMPARE(cards.items().size(), size_t(1));
    QCOMPARE(surfaces.made.back()->content.message, QStringLiteral("Failed ⚠️x"));
    QVERIFY(!cards.items().front()->duration); // no expiry of its own: the toast's end removes it
    r.clock.advance(3000); // the view model ends the toast
    r.deliver();
    QVERIFY(cards.items().empty());
    QCOMPARE(ToastCardPresenter::cardText(QStringLiteral("⚠️Careful")), QStringLiteral("⚠️Careful"));
}

VANTORIX_TEST(tst_ScreenGlowController)
#include "tst_ScreenGlowController.moc"
