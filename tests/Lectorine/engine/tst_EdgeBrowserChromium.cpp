// The speech browser with a real Chromium as its peer (Debian's, the test's
// only): the launch on the debugging pipe, the injected page script with a
// page-made speech synthesis standing in for the voices (headless Chromium
// lists none): start, words and end in order, rate and volume limits, the
// no-voice message, and the browser killed from outside.

#include "Lectorine/engine/EdgeBrowser.h"
#include "Lectorine/engine/SiblingSpeechLink.h"
#include "platform/Clock.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

const QString kChromium = QStringLiteral("/usr/bin/chromium");

// Voices as the vendor's browser lists them, and a speech synthesis that
// "speaks" each utterance in order: start, one boundary per word, end.
const QString kFakeSpeech = QStringLiteral(R"JS((() => {
  const voices = [
    { name: 'Microsoft Ava Online (Natural) - English (United States)', lang: 'en-US' },
    { name: 'Microsoft Andrew Online (Natural) - English (United States)', lang: 'en-US' },
    { name: 'Plain Voice', lang: 'el-GR' },
  ];
  window.heard = [];
  let generation = 0;
  let chain = Promise.resolve();
  const later = (f) => new Promise((r) => setTimeout(() => { f(); r(); }, 5));
  window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; } };
  const fake = {
    getVoices: () => voices,
    addEventListener: () => {},
    pause: () => {},
    resume: () => {},
    cancel: () => { generation += 1; },
    speak: (u) => {
      const g = generation;
      window.heard.push({ text: u.text, rate: u.rate, volume: u.volume, voice: u.voice.name, lang: u.lang });
      chain = chain.then(async () => {
        if (g !== generation) return;
        await later(() => u.onstart && u.onstart({}));
        for (const m of u.text.matchAll(/\S+/g))
          await later(() => g === generation && u.onboundary && u.onboundary({ name: 'word', charIndex: m.index, charLength: m[0].length }));
        await later(() => g === generation && u.onend && u.onend({}));
      });
    },
  };
  Object.defineProperty(window, 'speechSynthesis', { value: fake, configurable: true });
  return true;
})())JS");

QVariantMap speak(const QString &id, const QStringList &chunks, const QVariant &rate, const QVariant &volume,
                  const QString &lang = QStringLiteral("en-US"))
{
    QVariantMap r{{QStringLiteral("type"), QStringLiteral("speak")},
                  {QStringLiteral("id"), id},
                  {QStringLiteral("chunks"), chunks},
                  {QStringLiteral("person"), QStringLiteral("andrew")},
                  {QStringLiteral("lang"), lang}};
    if (rate.isValid())
        r.insert(QStringLiteral("rate"), rate);
    if (volume.isValid())
        r.insert(QStringLiteral("volume"), volume);
    return r;
}

} // namespace

class EdgeBrowserChromiumTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ManualClock m_clock;
    std::unique_ptr<EdgeBrowser> m_browser;
    std::unique_ptr<SiblingSpeechLink> m_link;
    QList<SpeechLinkEvent> m_events;

    // A ready browser with the page's stand-in speech (one for the class).
    bool ready()
    {
        if (!QFileInfo(kChromium).isExecutable())
            return false;
        if (m_browser && m_browser->isReady())
            return true;
        const QString profile = m_dir.filePath(QStringLiteral("Edge voices"));
        m_browser = std::make_unique<EdgeBrowser>(
            [profile]() -> std::optional<EdgeBrowser::Launch> {
                EdgeBrowser::Launch launch{kChromium, profile, {QStringLiteral("--disable-gpu")}};
                if (::geteuid() == 0)
                    launch.extraArguments << QStringLiteral("--no-sandbox"); // Chromium refuses root otherwise
                return launch;
            },
            m_clock);
        m_link = std::make_unique<SiblingSpeechLink>(m_dir.filePath(QStringLiteral("none/edge-speech.sock")));
        m_link->setBrowser(m_browser.get());
        connect(m_link.get(), &SpeechLink::event, this, [this](const SpeechLinkEvent &e) { m_events << e; });
        if (!QCoro::waitFor(m_browser->start()))
            return false;
        const std::optional<QJsonObject> injected = QCoro::waitFor(
            m_browser->call(QStringLiteral("Runtime.evaluate"),
                            QJsonObject{{QStringLiteral("expression"), kFakeSpeech}}, m_browser->session()));
        return injected && !injected->contains(QStringLiteral("exceptionDetails"));
    }

    QJsonArray heard()
    {
        const std::optional<QJsonObject> r = QCoro::waitFor(
            m_browser->call(QStringLiteral("Runtime.evaluate"),
                            QJsonObject{{QStringLiteral("expression"), QStringLiteral("JSON.stringify(window.heard)")},
                                        {QStringLiteral("returnByValue"), true}},
                            m_browser->session()));
        if (!r)
            return {};
        const QString text = r->value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }

private Q_SLOTS:
    void startWordsEndInOrder()
    {
        if (!QFileInfo(kChromium).isExecutable())
            QSKIP("needs Debian's chromium (scripts/setup)");
        QVERIFY(ready());
        m_events.clear();
        QVERIFY(m_link->send(
            speak(QStringLiteral("r1"), {QStringLiteral("Hello there world."), QStringLiteral("Bye.")}, 1.0, 1.0)));
        using K = SpeechLinkEvent::Kind;
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.isEmpty() && m_events.last().kind == K::Ended && m_events.last().last,
                                 10000);
        QStringList seen;
        for (const SpeechLinkEvent &e : m_events) {
            QCOMPARE(e.id, QStringLiteral("r1"));
            seen << QStringLiteral("%1:%2:%3").arg(int(e.kind)).arg(e.chunk).arg(e.charIndex);
        }
        const QStringList expected{
            QStringLiteral("%1:0:0").arg(int(K::Started)), QStringLiteral("%1:0:0").arg(int(K::Word)),
            QStringLiteral("%1:0:6").arg(int(K::Word)),    QStringLiteral("%1:0:12").arg(int(K::Word)),
            QStringLiteral("%1:0:0").arg(int(K::Ended)),   QStringLiteral("%1:1:0").arg(int(K::Word)),
            QStringLiteral("%1:0:0").arg(int(K::Ended))}; // an end carries no chunk
        QCOMPARE(seen, expected);
        QVERIFY(!m_events.at(4).last);
        QVERIFY(m_events.at(6).last);
        const QJsonArray utterances = heard();
        QCOMPARE(utterances.size(), 2);
        // The person's voice among the natural ones of the locale.
        QCOMPARE(utterances.at(0).toObject().value(QStringLiteral("voice")).toString(),
                 QStringLiteral("Microsoft Andrew Online (Natural) - English (United States)"));
        QCOMPARE(utterances.at(0).toObject().value(QStringLiteral("lang")).toString(), QStringLiteral("en-US"));
    }

    void rateAndVolumeAreLimited_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QVariant>("volume");
        QTest::addColumn<double>("spokenRate");
        QTest::addColumn<double>("spokenVolume");
        QTest::newRow("rate 20, volume 1") << QVariant(20.0) << QVariant(1.0) << 10.0 << 1.0;
        QTest::newRow("rate 0, no volume") << QVariant(0.0) << QVariant() << 1.0 << 1.0;
        QTest::newRow("no rate, volume 2") << QVariant() << QVariant(2.0) << 1.0 << 1.0;
        QTest::newRow("rate 0.05, volume 0.5") << QVariant(0.05) << QVariant(0.5) << 0.1 << 0.5;
    }
    void rateAndVolumeAreLimited()
    {
        if (!QFileInfo(kChromium).isExecutable())
            QSKIP("needs Debian's chromium (scripts/setup)");
        QFETCH(QVariant, rate);
        QFETCH(QVariant, volume);
        QFETCH(double, spokenRate);
        QFETCH(double, spokenVolume);
        QVERIFY(ready());
        const int before = int(heard().size());
        m_events.clear();
        QVERIFY(m_link->send(speak(QStringLiteral("rate"), {QStringLiteral("One.")}, rate, volume)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.isEmpty() && m_events.last().kind == SpeechLinkEvent::Kind::Ended, 10000);
        const QJsonArray utterances = heard();
        QCOMPARE(utterances.size(), before + 1);
        QCOMPARE(utterances.last().toObject().value(QStringLiteral("rate")).toDouble(), spokenRate);
        QCOMPARE(utterances.last().toObject().value(QStringLiteral("volume")).toDouble(), spokenVolume);
    }

    void aLanguageWithoutNaturalVoiceIsTold()
    {
        if (!QFileInfo(kChromium).isExecutable())
            QSKIP("needs Debian's chromium (scripts/setup)");
        QVERIFY(ready());
        m_events.clear();
        // The Greek voice of the list is not a natural one.
        QVERIFY(m_link->send(
            speak(QStringLiteral("el"), {QStringLiteral("Καλημέρα.")}, 1.0, 1.0, QStringLiteral("el-GR"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.isEmpty(), 10000);
        QCOMPARE(m_events.first().kind, SpeechLinkEvent::Kind::Failed);
        QCOMPARE(m_events.first().id, QStringLiteral("el"));
        QCOMPARE(m_events.first().message, QStringLiteral("Edge has no Microsoft voice for el-GR."));
    }

    void chromiumKilledWhileReadingClosesTheRoute()
    {
        if (!QFileInfo(kChromium).isExecutable())
            QSKIP("needs Debian's chromium (scripts/setup)");
        QVERIFY(ready());
        m_events.clear();
        QSignalSpy closed(m_browser.get(), &EdgeBrowser::closed);
        QStringList many;
        for (int i = 0; i < 40; ++i)
            many << QStringLiteral("A long sentence that keeps the voice busy.");
        QVERIFY(m_link->send(speak(QStringLiteral("long"), many, 1.0, 1.0)));
        QTRY_VERIFY_WITH_TIMEOUT(!m_events.isEmpty(), 10000);
        QVERIFY(::kill(pid_t(m_browser->processId()), SIGKILL) == 0);
        QVERIFY(closed.wait(10000));
        QTRY_VERIFY(!m_events.isEmpty() && m_events.last().kind == SpeechLinkEvent::Kind::Closed);
        QVERIFY(!m_browser->isReady());
        QTest::qWait(300);
        QCOMPARE(closed.size(), 1);
        // The next start launches a new browser.
        QVERIFY(ready());
    }

    void cleanupTestCase()
    {
        if (m_browser && m_browser->processId() > 0) {
            QSignalSpy closed(m_browser.get(), &EdgeBrowser::closed);
            m_browser->shutdown();
            closed.wait(5000); // before its profile folder goes
        }
        m_link.reset();
        m_browser.reset();
    }
};

VANTORIX_TEST(EdgeBrowserChromiumTest)
#include "tst_EdgeBrowserChromium.moc"
