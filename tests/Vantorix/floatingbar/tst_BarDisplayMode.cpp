// The bar's display mode and who shows a take, from the published inputs.

#include "floatingbar/BarDisplayMode.h"
#include "floatingbar/FloatingBarHaptics.h"
#include "floatingbar/FloatingBarPlacement.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryHapticPerformer.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QTest>

using Inputs = bardisplaymode::Inputs;
Q_DECLARE_METATYPE(Inputs)
Q_DECLARE_METATYPE(BarDisplayMode)

class tst_BarDisplayMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void derive_data();
    void derive();
    void animationGroups();
    void placement_data();
    void placement();
    void shownDefault_data();
    void shownDefault();
    void standsAside_data();
    void standsAside();
    void haptics_data();
    void haptics();
};

void tst_BarDisplayMode::derive_data()
{
    QTest::addColumn<Inputs>("in");
    QTest::addColumn<BarDisplayMode>("mode");
    auto make = [](auto f) {
        Inputs i;
        f(i);
        return i;
    };
    QTest::newRow("nothing") << Inputs{} << BarDisplayMode::Idle;
    QTest::newRow("web command and executed icon") << make([](Inputs &i) {
        i.pendingWebCommand = true;
        i.executedCommandIcon = true;
        i.isRecording = true;
    }) << BarDisplayMode::WebCommand;
    QTest::newRow("executed icon over active mode") << make([](Inputs &i) {
        i.executedCommandIcon = true;
        i.isActiveRecordingMode = true;
    }) << BarDisplayMode::CommandExecuted;
    QTest::newRow("active mode while recording") << make([](Inputs &i) {
        i.isActiveRecordingMode = true;
        i.isRecording = true;
    }) << BarDisplayMode::ActiveRecordingMode;
    QTest::newRow("aside, recording") << make([](Inputs &i) {
        i.barStandsAside = true;
        i.isRecording = true;
    }) << BarDisplayMode::StandAside;
    QTest::newRow("aside, signed out") << make([](Inputs &i) {
        i.barStandsAside = true;
        i.isRecording = true;
        i.isSignedOut = true;
    }) << BarDisplayMode::SignIn;
    QTest::newRow("aside, permission missing") << make([](Inputs &i) {
        i.barStandsAside = true;
        i.missingAccess = MissingAccess::Microphone;
        i.flash = TakeFlash::Typed;
    }) << BarDisplayMode::AllowAccess;
    QTest::newRow("recording with a typed flash") << make([](Inputs &i) {
        i.isRecording = true;
        i.flash = TakeFlash::Typed;
    }) << BarDisplayMode::Recording;
    QTest::newRow("inserting, not transcribing")
        << make([](Inputs &i) { i.isInserting = true; }) << BarDisplayMode::Working;
    QTest::newRow("transcribing") << make([](Inputs &i) {
        i.isTranscribing = true;
        i.isDemoing = true;
    }) << BarDisplayMode::Working;
    QTest::newRow("typed during a demo") << make([](Inputs &i) {
        i.flash = TakeFlash::Typed;
        i.isDemoing = true;
    }) << BarDisplayMode::FlashTyped;
    QTest::newRow("limit reached") << make([](Inputs &i) {
        i.flash = TakeFlash::LimitReached;
        i.isSignedOut = true;
    }) << BarDisplayMode::FlashLimitReached;
    QTest::newRow("demo") << make([](Inputs &i) {
        i.isDemoing = true;
        i.isSignedOut = true;
    }) << BarDisplayMode::Demo;
    QTest::newRow("signed out and microphone missing") << make([](Inputs &i) {
        i.isSignedOut = true;
        i.missingAccess = MissingAccess::Microphone;
    }) << BarDisplayMode::SignIn;
    QTest::newRow("accessibility missing")
        << make([](Inputs &i) { i.missingAccess = MissingAccess::Accessibility; }) << BarDisplayMode::AllowAccess;
}

void tst_BarDisplayMode::derive()
{
    QFETCH(Inputs, in);
    QFETCH(BarDisplayMode, mode);
    QCOMPARE(bardisplaymode::name(bardisplaymode::derive(in)), bardisplaymode::name(mode));
}

void tst_BarDisplayMode::animationGroups()
{
    // The resting modes share one group; the others are pairwise distinct.
    const QList<BarDisplayMode> resting{BarDisplayMode::StandAside, BarDisplayMode::SignIn, BarDisplayMode::AllowAccess,
                                        BarDisplayMode::Idle};
    for (BarDisplayMode m : resting)
        QCOMPARE(bardisplaymode::animationGroup(m), 0);
    QSet<int> others;
    for (BarDisplayMode m : {BarDisplayMode::WebCommand, BarDisplayMode::CommandExecuted,
                             BarDisplayMode::ActiveRecordingMode, BarDisplayMode::Recording, BarDisplayMode::Working,
                             BarDisplayMode::FlashTyped, BarDisplayMode::FlashLimitReached, BarDisplayMode::Demo})
        others.insert(bardisplaymode::animationGroup(m));
    QCOMPARE(others.size(), 8);
    QVERIFY(!others.contains(0));
    QCOMPARE(bardisplaymode::animationGroup(BarDisplayMode::FlashLimitReached), 8);
}

void tst_BarDisplayMode::placement_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QVariant() << "notch";
    QTest::newRow("bottom") << QVariant(QStringLiteral("bottom")) << "bottom";
    QTest::newRow("glow") << QVariant(QStringLiteral("glow")) << "glow";
    QTest::newRow("letter case") << QVariant(QStringLiteral("Bottom")) << "notch";
    QTest::newRow("other word") << QVariant(QStringLiteral("top")) << "notch";
    QTest::newRow("empty") << QVariant(QString()) << "notch";
    QTest::newRow("not a text") << QVariant(true) << "notch";
}

void tst_BarDisplayMode::placement()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    UserDefaults defaults;
    defaults.set(floatingbarsettings::kPlacement.name, stored);
    QCOMPARE(floatingbarplacement::rawValue(floatingbarplacement::current(defaults)), expected);
}

// The design nobody chose is the one the screens show: Floating where no
// screen has a notch; a stored choice stays whatever the screens.
void tst_BarDisplayMode::shownDefault_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("notched");
    QTest::addColumn<bool>("stores");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none chosen, no notch") << QVariant() << false << true << "bottom";
    QTest::newRow("none chosen, a notched screen") << QVariant() << true << false << "notch";
    QTest::newRow("Island chosen, no notch") << QVariant(QStringLiteral("notch")) << false << false << "notch";
    QTest::newRow("Glow chosen, no notch") << QVariant(QStringLiteral("glow")) << false << false << "glow";
    QTest::newRow("Floating chosen, a notched screen")
        << QVariant(QStringLiteral("bottom")) << true << false << "bottom";
}

void tst_BarDisplayMode::shownDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, notched);
    QFETCH(bool, stores);
    QFETCH(QString, shown);
    UserDefaults defaults;
    if (stored.isValid())
        defaults.set(floatingbarsettings::kPlacement.name, stored);
    MemoryScreenProvider screens;
    // The built-in screen (the main one) and a plain one beside it.
    QList<ScreenInfo> list{MemoryScreenProvider::plainScreen("External", QRectF(1512, 0, 1920, 1080))};
    list.prepend(notched ? MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32)
                         : MemoryScreenProvider::plainScreen("Built-in", QRectF(0, 0, 1512, 982)));
    screens.setScreens(list);
    QCOMPARE(floatingbarplacement::storeShownDefault(defaults, screens), stores);
    QCOMPARE(floatingbarplacement::rawValue(floatingbarplacement::current(defaults)), shown);
    QCOMPARE(defaults.contains(floatingbarsettings::kPlacement.name), stored.isValid() || stores);
    // Asked again, nothing more is stored.
    QVERIFY(!floatingbarplacement::storeShownDefault(defaults, screens));
}

void tst_BarDisplayMode::standsAside_data()
{
    QTest::addColumn<QString>("placement");
    QTest::addColumn<bool>("notchPresent");
    QTest::addColumn<bool>("onNotch");
    QTest::addColumn<int>("flash"); // 0 none, 1 typed, 2 limit
    QTest::addColumn<bool>("aside");
    QTest::newRow("notch placement, no notch") << "notch" << false << false << 0 << false;
    QTest::newRow("notch placement, notch") << "notch" << true << false << 0 << true;
    QTest::newRow("unknown placement counts as notch") << "Notch" << true << false << 0 << true;
    QTest::newRow("bottom") << "bottom" << true << false << 0 << false;
    QTest::newRow("bottom, island up") << "bottom" << false << true << 1 << true;
    QTest::newRow("glow") << "glow" << false << false << 0 << true;
    QTest::newRow("glow with limit flash") << "glow" << false << true << 2 << false;
    QTest::newRow("notch, limit flash, island up") << "notch" << false << true << 2 << true;
    QTest::newRow("bottom, limit flash") << "bottom" << true << false << 2 << false;
}

void tst_BarDisplayMode::standsAside()
{
    QFETCH(QString, placement);
    QFETCH(bool, notchPresent);
    QFETCH(bool, onNotch);
    QFETCH(int, flash);
    QFETCH(bool, aside);
    UserDefaults defaults;
    defaults.setString(floatingbarsettings::kPlacement.name, placement);
    ManualClock clock;
    FloatingBarStatus::Services s;
    s.defaults = &defaults;
    s.clock = &clock;
    s.scheduler = &clock;
    s.currentNotch = [notchPresent]() -> std::optional<NotchGeometry> {
        if (!notchPresent)
            return std::nullopt;
        return NotchGeometry{QRectF(0, 0, 1512, 982), 185, 32};
    };
    FloatingBarStatus status(s);
    status.setOnNotch(onNotch);
    if (flash)
        status.flash(flash == 1 ? TakeFlash::Typed : TakeFlash::LimitReached);
    QCOMPARE(status.barStandsAside(), aside);
}

void tst_BarDisplayMode::haptics_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("missing") << QVariant() << true;
    QTest::newRow("off") << QVariant(false) << false;
    QTest::newRow("text 'false'") << QVariant(QStringLiteral("false")) << true;
    QTest::newRow("number 0") << QVariant(0) << true;
}

void tst_BarDisplayMode::haptics()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, enabled);
    UserDefaults defaults;
    defaults.set(floatingbarsettings::kHaptics.name, stored);
    ManualClock clock;
    MemoryHapticPerformer performer;
    FloatingBarHaptics haptics(performer, defaults, clock);
    QCOMPARE(haptics.isEnabled(), enabled);
    haptics.perform(NotchIslandPhase::Listening);
    clock.advance(89);
    QCOMPARE(performer.performed.size(), enabled ? 1 : 0);
    clock.advance(1);
    QCOMPARE(performer.performed.size(), enabled ? 2 : 0);
    haptics.perform(NotchIslandPhase::Typed);
    if (enabled)
        QCOMPARE(performer.performed.last(), HapticPerformer::Pattern::Alignment);
}

VANTORIX_TEST(tst_BarDisplayMode)
#include "tst_BarDisplayMode.moc"
