// Focus restoration of the chat inputs on a hand-driven clock: the triggers,
// the input that last had the focus, another text input's choice, an open
// menu's keys, the follow-ups and the burst limit of the watchdog.

#include "floatingbar/FocusRestoration.h"

#include "support/TestRunner.h"

#include <QTest>
#include <memory>

namespace {
// One window with two inputs; `focus` names what holds the keyboard.
struct FocusWindow {
    FocusRestoration::Inputs inputs; // the program's
    bool active = true;
    QString focus; // an input's id, "other-text", "button", "popup" or empty
    bool sticks = true; // whether giving the focus takes
    QHash<QString, bool> flags;
    int writes = 0;

    FocusRestoration::Probe probe(const QString &id)
    {
        FocusRestoration::Probe p;
        p.hasWindow = [] { return true; };
        p.windowIsActive = [this] { return active; };
        p.windowFocus = [this] {
            if (focus.isEmpty())
                return FocusRestoration::Responder::None;
            if (focus == QLatin1String("button"))
                return FocusRestoration::Responder::Other;
            if (focus == QLatin1String("popup"))
                return FocusRestoration::Responder::Popup;
            return FocusRestoration::Responder::TextInput;
        };
        p.isFocused = [this, id] { return flags.value(id); };
        p.setFocused = [this, id](bool on) {
            ++writes;
            flags[id] = on;
            if (on && sticks)
                focus = id;
        };
        return p;
    }
};
} // namespace

class tst_FocusRestoration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickElsewhereGivesFocusBack();
    void comingBackToTheWindow();
    void anotherTextInputKeepsIt();
    void anOpenMenuKeepsTheKeys();
    void onlyTheLastFocusedInputRestores();
    void failingRestoreIsLimited();
    void claimedFocusIsSetAgain();
};

void tst_FocusRestoration::clickElsewhereGivesFocusBack()
{
    ManualClock clock;
    FocusWindow w;
    FocusRestoration chat(QStringLiteral("chat"), w.probe(QStringLiteral("chat")), w.inputs, clock, clock);
    chat.appeared();
    w.focus = QStringLiteral("chat");
    chat.focusChanged(true);
    w.focus = QStringLiteral("button"); // a click on a button
    w.flags[QStringLiteral("chat")] = false;
    chat.focusChanged(false);
    clock.advance(150);
    QCOMPARE(w.focus, QStringLiteral("chat"));
    chat.disappeared();
    QVERIFY(!chat.watchdogRunning());
    QVERIFY(!w.inputs.lastFocusedId);
}

void tst_FocusRestoration::comingBackToTheWindow()
{
    ManualClock clock;
    FocusWindow w;
    FocusRestoration chat(QStringLiteral("chat"), w.probe(QStringLiteral("chat")), w.inputs, clock, clock);
    chat.appeared();
    chat.focusChanged(true);
    w.active = false;
    w.focus.clear();
    chat.windowActivationChanged(false);
    clock.advance(600); // the watchdog does nothing while the window is not active
    QVERIFY(w.focus.isEmpty());
    w.active = true;
    chat.windowActivationChanged(true);
    clock.advance(50);
    QCOMPARE(w.focus, QStringLiteral("chat"));
}

void tst_FocusRestoration::anotherTextInputKeepsIt()
{
    ManualClock clock;
    FocusWindow w;
    FocusRestoration chat(QStringLiteral("chat"), w.probe(QStringLiteral("chat")), w.inputs, clock, clock);
    chat.appeared();
    chat.focusChanged(true);
    w.focus = QStringLiteral("other-text");
    chat.focusChanged(false);
    clock.advance(2000);
    QCOMPARE(w.focus, QStringLiteral("other-text"));
    QCOMPARE(w.writes, 0);
}

void tst_FocusRestoration::anOpenMenuKeepsTheKeys()
{
    ManualClock clock;
    FocusWindow w;
    FocusRestoration chat(QStringLiteral("chat"), w.probe(QStringLiteral("chat")), w.inputs, clock, clock);
    chat.appeared();
    w.focus = QStringLiteral("chat");
    chat.focusChanged(true);
    // A click on a button that opens a menu: the window stays active under it.
    w.focus = QStringLiteral("popup");
    chat.focusChanged(false);
    clock.advance(2000); // the lost focus's try, the watchdog's and their follow-ups
    QCOMPARE(w.focus, QStringLiteral("popup"));
    QCOMPARE(w.writes, 0);
    // The menu closes with the focus nowhere: the watchdog brings it back.
    w.focus.clear();
    clock.advance(500);
    QCOMPARE(w.focus, QStringLiteral("chat"));
}

void tst_FocusRestoration::onlyTheLastFocusedInputRestores()
{
    ManualClock clock;
    FocusWindow w;
    auto first = std::make_unique<FocusRestoration>(QStringLiteral("a"), w.probe(QStringLiteral("a")), w.inputs, clock,
                                                    clock);
    auto second = std::make_unique<FocusRestoration>(QStringLiteral("b"), w.probe(QStringLiteral("b")), w.inputs, clock,
                                                     clock);
    first->appeared();
    second->appeared();
    first->focusChanged(true);
    second->focusChanged(true);
    w.focus = QStringLiteral("button");
    clock.advance(500);
    QCOMPARE(w.focus, QStringLiteral("b"));
    // The second goes away: neither restores until one gains focus again.
    second->disappeared();
    second.reset();
    w.focus = QStringLiteral("button");
    clock.advance(2000);
    QCOMPARE(w.focus, QStringLiteral("button"));
    first->focusChanged(true);
    w.focus = QStringLiteral("button");
    clock.advance(500);
    QCOMPARE(w.focus, QStringLiteral("a"));
}

void tst_FocusRestoration::failingRestoreIsLimited()
{
    ManualClock clock;
    FocusWindow w;
    w.sticks = false;
    FocusRestoration chat(QStringLiteral("chat"), w.probe(QStringLiteral("chat")), w.inputs, clock, clock);
    chat.appeared();
    chat.focusChanged(true);
    w.focus = QStringLiteral("button");
    // The watchdog tries at 0.5, 1.0 and 1.5 s. The first restore sets the
    // flag (one write); from then on the flag claims focus the window does not
    // show, so every restore and follow-up writes it twice (false, then true
    // on the next turn): 1 + 2 + 2, then 6 and 6 = 17 writes.
    clock.advance(1999);
    QCOMPARE(w.writes, 17);
    // The burst began at 0.5 s: the tries at 2.0 and 2.5 s are refused.
    clock.advance(601);
    QCOMPARE(w.writes, 17);
    // At 3.0 s a new burst admits a restore again.
    clock.advance(400);
    QCOMPARE(w.writes, 19);
    QCOMPARE(chat.restoreCount(), 1);
}

void tst_FocusRestoration::claimedFocusIsSetAgain()
{
    ManualClock clock;
    FocusWindow w;
    FocusRestoration chat(QStringLiteral("chat"), w.probe(QStringLiteral("chat")), w.inputs, clock, clock);
    chat.focusChanged(true);
    w.flags[QStringLiteral("chat")] = true; // the flag says focused, the window says a button
    w.focus = QStringLiteral("button");
    chat.attemptRestore();
    QCOMPARE(w.flags.value(QStringLiteral("chat")), false);
    clock.advance(0);
    QCOMPARE(w.flags.value(QStringLiteral("chat")), true);
    QCOMPARE(w.focus, QStringLiteral("chat"));
}

VANTORIX_TEST(tst_FocusRestoration)
#include "tst_FocusRestoration.moc"
