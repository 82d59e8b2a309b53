// The chat page's motion apart from its widgets: the spring settles on its
// target, overshooting only as far as its damping lets it and the same at any
// frame rate; the send button's scale by its text, sprung only when the text
// becomes empty or stops being empty; what the message list watches and the
// row it brings to its bottom; the ease curves.

#include "chatviews/ChatPageMotion.h"

#include "support/TestRunner.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace chatpagemotion;

namespace {

QList<ChatMessage> motionThread(const QStringList &contents)
{
    QList<ChatMessage> messages;
    for (const QString &c : contents)
        messages.append(ChatMessage(QStringLiteral("user"), c));
    return messages;
}

} // namespace

class ChatPageMotionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From rest at one end of the send button's range to the other, at 60
    // frames a second: it comes to rest exactly on the target within a
    // second and a half, never passing it by more than the damping gives
    // (e^(-ζπ/√(1-ζ²)) of the distance), and an underdamped spring does pass it.
    void springSettlesOnItsTarget_data()
    {
        QTest::addColumn<double>("damping");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("0.7, growing") << 0.7 << 0.9 << 1.0;
        QTest::newRow("0.7, shrinking") << 0.7 << 1.0 << 0.9;
        QTest::newRow("0.3, growing") << 0.3 << 0.9 << 1.0;
        QTest::newRow("critical") << 1.0 << 0.9 << 1.0;
        QTest::newRow("overdamped") << 1.5 << 1.0 << 0.9;
    }
    void springSettlesOnItsTarget()
    {
        QFETCH(double, damping);
        QFETCH(double, from);
        QFETCH(double, to);
        const Spring spring{0.3, damping};
        const double distance = std::abs(to - from);
        const double direction = to > from ? 1 : -1;
        SpringState state{from, 0};
        double furthest = 0; // past the target, in the direction of travel
        int frames = 0;
        while (!(state.value == to && state.velocity == 0) && frames < 90) {
            state = springStep(state, to, 1.0 / 60, spring);
            furthest = std::max(furthest, (state.value - to) * direction);
            ++frames;
        }
        QVERIFY2(state.value == to && state.velocity == 0, qPrintable(QString::number(state.value, 'g', 12)));
        QVERIFY(springAtRest(state, to));
        const double allowed = damping < 1
            ? distance * std::exp(-damping * std::numbers::pi / std::sqrt(1 - damping * damping))
            : 0.0;
        QVERIFY2(furthest <= allowed + 1e-9,
                 qPrintable(QStringLiteral("%1 past, %2 allowed").arg(furthest).arg(allowed)));
        if (damping < 1)
            QVERIFY2(furthest > 0.8 * allowed, qPrintable(QString::number(furthest)));
    }

    // The 0.7 spring passes 1.0 by about 4.6 % of the way from 0.9.
    void sendButtonSpringOvershootsAsItsDampingGives()
    {
        SpringState state{0.9, 0};
        double peak = 0.9;
        for (int frame = 0; frame < 240; ++frame) {
            state = springStep(state, 1.0, 1.0 / 240);
            peak = std::max(peak, state.value);
        }
        QVERIFY2(peak > 1.004 && peak < 1.0047, qPrintable(QString::number(peak, 'g', 8)));
    }

    // One long step lands where many short ones do, and a step that is no
    // step leaves the state as it was.
    void springStepIsTheSameAtAnyFrameRate()
    {
        const SpringState moving{0.93, 0.8};
        const SpringState once = springStep(moving, 1.0, 0.1);
        SpringState many = moving;
        for (int i = 0; i < 40; ++i)
            many = springStep(many, 1.0, 0.1 / 40);
        QVERIFY2(std::abs(once.value - many.value) < 1e-12, qPrintable(QString::number(once.value - many.value)));
        QVERIFY(std::abs(once.velocity - many.velocity) < 1e-10);
        for (double none :
             {0.0, -0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            const SpringState same = springStep(moving, 1.0, none);
            QCOMPARE(same.value, moving.value);
            QCOMPARE(same.velocity, moving.velocity);
        }
    }

    // Full size only with something besides white space; sprung only when
    // the typed text becomes empty or stops being empty, otherwise at once.
    void sendButtonScaleByText_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<double>("target");
        QTest::addColumn<bool>("sprung");
        QTest::newRow("first letter") << ""
                                      << "h" << 1.0 << true;
        QTest::newRow("last letter gone") << "h"
                                          << "" << 0.9 << true;
        QTest::newRow("sent: emptied") << "hello there"
                                       << "" << 0.9 << true;
        QTest::newRow("a chip's prompt") << ""
                                         << "Explain quantum computing in simple terms" << 1.0 << true;
        QTest::newRow("first a space") << ""
                                       << " " << 0.9 << true;
        QTest::newRow("a letter after spaces") << "  "
                                               << "  a" << 1.0 << false;
        QTest::newRow("letters gone, spaces left") << " a"
                                                   << " " << 0.9 << false;
        QTest::newRow("only line breaks") << "\n"
                                          << "\n\n\t" << 0.9 << false;
        QTest::newRow("one more letter") << "he"
                                         << "hel" << 1.0 << false;
    }
    void sendButtonScaleByText()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(double, target);
        QFETCH(bool, sprung);
        const SendScaleChange change = sendScaleChange(before, after);
        QCOMPARE(change.target, target);
        QCOMPARE(change.sprung, sprung);
        QCOMPARE(sendButtonScale(after), target);
    }

    // What the list watches changes with the number of messages, the typing
    // state and the last message's text; an earlier message's text is not
    // watched.
    void scrollWatchFollowsItsThreeValues_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("typingBefore");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("typingAfter");
        QTest::addColumn<bool>("changed");
        const QStringList two{QStringLiteral("hi"), QStringLiteral("hello")};
        QTest::newRow("a message more") << two << false << (two + QStringList{QStringLiteral("more")}) << false << true;
        QTest::newRow("typing begins") << two << false << two << true << true;
        QTest::newRow("the reply grows") << two << false << QStringList{QStringLiteral("hi"), QStringLiteral("hello!")}
                                         << false << true;
        QTest::newRow("an earlier message changed")
            << two << false << QStringList{QStringLiteral("hey"), QStringLiteral("hello")} << false << false;
        QTest::newRow("all gone") << two << false << QStringList{} << false << true;
        QTest::newRow("nothing changed") << two << true << two << true << false;
        QTest::newRow("last text emptied, same count")
            << two << false << QStringList{QStringLiteral("hi"), QString()} << false << true;
    }
    void scrollWatchFollowsItsThreeValues()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, typingBefore);
        QFETCH(QStringList, after);
        QFETCH(bool, typingAfter);
        QFETCH(bool, changed);
        QCOMPARE(scrollWatchOf(motionThread(before), typingBefore) != scrollWatchOf(motionThread(after), typingAfter),
                 changed);
    }

    // The typing row, not the last message, while typing; nothing to scroll
    // to without messages; a row is brought to the bottom edge within the range.
    void scrollTargetAndValue()
    {
        QCOMPARE(scrollTargetOf(0, false), ScrollTarget::Nothing);
        QCOMPARE(scrollTargetOf(3, false), ScrollTarget::LastMessage);
        QCOMPARE(scrollTargetOf(3, true), ScrollTarget::TypingRow);
        QCOMPARE(scrollTargetOf(0, true), ScrollTarget::TypingRow);
        QCOMPARE(scrollValueFor(1500, 400, 0, 1116), 1100);
        QCOMPARE(scrollValueFor(300, 400, 0, 0), 0); // the row is in view already
        QCOMPARE(scrollValueFor(1500, 400, 0, 900), 900); // the range ends first
    }

    // Ease-out starts fast and comes in slowly; ease-in-out is slow at both
    // ends and symmetric about its middle. Both run from 0 to 1 and never back.
    void easeCurves()
    {
        const QEasingCurve out = easeOut();
        const QEasingCurve inOut = easeInOut();
        for (const QEasingCurve &curve : {out, inOut}) {
            QCOMPARE(curve.valueForProgress(0), 0.0);
            QCOMPARE(curve.valueForProgress(1), 1.0);
            double last = 0;
            for (int i = 1; i <= 100; ++i) {
                const double v = curve.valueForProgress(i / 100.0);
                QVERIFY2(v >= last - 1e-9, qPrintable(QString::number(i)));
                last = v;
            }
        }
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9})
            QVERIFY2(out.valueForProgress(t) > t, qPrintable(QString::number(t)));
        QVERIFY(out.valueForProgress(0.05) > 1.5 * 0.05); // fast start
        QVERIFY(1 - out.valueForProgress(0.95) < 0.02); // slow end
        QVERIFY(std::abs(inOut.valueForProgress(0.5) - 0.5) < 1e-3);
        for (double t : {0.1, 0.25, 0.4}) {
            QVERIFY2(inOut.valueForProgress(t) < t, qPrintable(QString::number(t)));
            QVERIFY(std::abs(inOut.valueForProgress(t) + inOut.valueForProgress(1 - t) - 1) < 1e-3);
        }
        QVERIFY(inOut.valueForProgress(0.05) < 0.02);
    }
};

VANTORIX_TEST(ChatPageMotionTest)
#include "tst_ChatPageMotion.moc"
