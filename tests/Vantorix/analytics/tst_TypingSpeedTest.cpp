// The typing speed test: what counts as a word and the speed it gives; the
// first change starts 30 ticks; the result is stored on this computer and,
// signed in, saved to the account (whose speed wins), with the texts for
// each outcome; 0 words store nothing; "Try again" and closing mid-test.

#include "analytics/TypingSpeedTestModel.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

struct TypingRig {
    ManualClock clock;
    std::optional<qint64> saved;
    QList<qint64> stored;
    int announced = 0;
    bool signedIn = false;
    std::optional<qint64> accountAnswer; // the speed the account names
    bool accountFails = false;
    QList<int> sent;

    std::unique_ptr<TypingSpeedTestModel> make()
    {
        TypingSpeedTestModel::Services s{clock, {}, {}, {}, {}, {}};
        s.loadSaved = [this] { return saved; };
        s.store = [this](qint64 wpm) {
            stored << wpm;
            saved = wpm;
        };
        s.signedIn = [this] { return signedIn; };
        s.saveToAccount = [this](int wpm) { return save(wpm); };
        s.announce = [this] { ++announced; };
        s.randomIndex = [](int) { return 2; };
        auto model = std::make_unique<TypingSpeedTestModel>(std::move(s));
        model->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        return model;
    }
    QCoro::Task<std::optional<qint64>> save(int wpm)
    {
        sent << wpm;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (accountFails)
            throw std::runtime_error("unreachable");
        co_return std::optional<qint64>(accountAnswer);
    }
    // Types the text and lets the 30 seconds run out.
    void runTest(TypingSpeedTestModel &m, const QString &text)
    {
        m.setTypedText(text);
        clock.advance(29'000);
        QCOMPARE(m.state(), TypingSpeedTestModel::State::Running);
        QCOMPARE(m.timeRemaining(), 1);
        clock.advance(1'000);
        QCOMPARE(m.state(), TypingSpeedTestModel::State::Finished);
    }
};

QString typingWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("w%1").arg(i);
    return words.join(QLatin1Char(' '));
}

} // namespace

class TypingSpeedTestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("wpm");
        QTest::newRow("one word") << "hello" << 1 << 2;
        QTest::newRow("123 words") << typingWords(123) << 123 << 245;
        QTest::newRow("a single space") << " " << 0 << 0;
        QTest::newRow("several spaces add nothing") << "one   two  " << 2 << 4;
        QTest::newRow("line breaks join words") << "one\ntwo\tthree four" << 2 << 4;
    }
    void words()
    {
        QFETCH(QString, typed);
        QFETCH(int, words);
        QFETCH(int, wpm);
        TypingRig rig;
        auto m = rig.make();
        rig.runTest(*m, typed);
        QCOMPARE(m->wordsTyped(), words);
        QCOMPARE(m->wpm(), wpm);
        QCOMPARE(m->wordsLabel(), words == 1 ? QStringLiteral("word") : QStringLiteral("words"));
    }

    void countDown()
    {
        TypingRig rig;
        auto m = rig.make();
        QCOMPARE(m->prompt(), TypingSpeedTestModel::prompts().at(2));
        QCOMPARE(m->timerText(), QStringLiteral("30s"));
        rig.clock.advance(5'000);
        QCOMPARE(m->state(), TypingSpeedTestModel::State::Idle); // nothing typed, nothing runs
        m->setTypedText(QStringLiteral("a"));
        rig.clock.advance(24'000);
        QCOMPARE(m->timerText(), QStringLiteral("6s"));
        QVERIFY(!m->timerIsUrgent());
        rig.clock.advance(1'000);
        QVERIFY(m->timerIsUrgent());
        m->setTypedText(QStringLiteral("a b c")); // counted at the end only
        rig.clock.advance(5'000);
        QCOMPARE(m->timerText(), QStringLiteral("0s"));
        QVERIFY(!m->timerIsUrgent());
        QCOMPARE(m->wordsTyped(), 3);
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    void saving_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<std::optional<qint64>>("answer");
        QTest::addColumn<qint64>("kept");
        QTest::addColumn<int>("announced");
        QTest::addColumn<QString>("status");
        QTest::newRow("signed out") << false << false << std::optional<qint64>() << qint64(6) << 1
                                    << "Saved on this computer. Sign in to sync it to your account.";
        QTest::newRow("the account's speed wins") << true << false << std::optional<qint64>(71) << qint64(71) << 2
                                                  << "Saved to your account and this computer.";
        QTest::newRow("an answer without a speed keeps the measured one")
            << true << false << std::optional<qint64>() << qint64(6) << 2 << "Saved to your account and this computer.";
        QTest::newRow("the account save fails")
            << true << true << std::optional<qint64>() << qint64(6) << 1
            << "Saved on this computer. Account sync failed, but local analytics will use this speed.";
    }
    void saving()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, fails);
        QFETCH(std::optional<qint64>, answer);
        QFETCH(qint64, kept);
        QFETCH(int, announced);
        QFETCH(QString, status);
        TypingRig rig;
        rig.signedIn = signedIn;
        rig.accountFails = fails;
        rig.accountAnswer = answer;
        auto m = rig.make();
        rig.runTest(*m, QStringLiteral("one two three"));
        QCOMPARE(rig.stored.value(0), 6);
        QCOMPARE(rig.sent, signedIn ? QList<int>{6} : QList<int>{});
        QCOMPARE(m->isSaving(), signedIn);
        QTRY_VERIFY(!m->isSaving());
        QCOMPARE(m->saveStatus(), status);
        QCOMPARE(rig.saved, std::optional<qint64>(kept));
        QCOMPARE(m->savedWPM(), std::optional<qint64>(kept));
        QCOMPARE(rig.announced, announced);
        QCOMPARE(m->timeSavedNote(), QStringLiteral("Time saved now uses your tested speed of %1 wpm.").arg(kept));
    }

    // Nothing typed but a space: nothing stored or sent, no status; the note names the stored speed.
    void noWordsSaveNothing()
    {
        TypingRig rig;
        rig.signedIn = true;
        rig.saved = 55;
        auto m = rig.make();
        rig.runTest(*m, QStringLiteral(" "));
        QVERIFY(rig.stored.isEmpty());
        QVERIFY(rig.sent.isEmpty());
        QCOMPARE(rig.announced, 0);
        QVERIFY(m->saveStatus().isEmpty());
        QCOMPARE(m->timeSavedNote(), QStringLiteral("Time saved now uses your tested speed of 55 wpm."));
        TypingRig fresh;
        auto first = fresh.make();
        first->setTypedText(QString());
        fresh.clock.advance(31'000);
        QCOMPARE(first->state(), TypingSpeedTestModel::State::Idle); // an empty text never starts it
    }

    void tryAgainAndClosing()
    {
        TypingRig rig;
        auto m = rig.make();
        rig.runTest(*m, QStringLiteral("a b"));
        QSignalSpy focus(m.get(), &TypingSpeedTestModel::focusWanted);
        m->reset();
        QCOMPARE(focus.value(0).value(0).toBool(), true);
        QCOMPARE(m->state(), TypingSpeedTestModel::State::Idle);
        QCOMPARE(m->timerText(), QStringLiteral("30s"));
        QCOMPARE(m->savedWPM(), std::optional<qint64>(4)); // kept through "Try again"
        // Closed during a test: nothing saved, no tick left behind.
        m->setTypedText(QStringLiteral("x y z"));
        m.reset();
        rig.clock.advance(60'000);
        QCOMPARE(rig.stored, (QList<qint64>{4}));
    }
};

VANTORIX_TEST(TypingSpeedTestTest)
#include "tst_TypingSpeedTest.moc"
