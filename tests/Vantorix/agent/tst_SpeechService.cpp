// The system voice: which voice speaks, the rate, and the completion of each
// utterance (once, only when spoken to its end, never for a replaced one).

#include "agent/SpeechService.h"
#include "support/TestRunner.h"

#include "platform/speech/memory/MemorySpeechSynth.h"
#include "platform/speech/linux/ModuleSpeechSynth.h"
#include "platform/speech/linux/QtSpeechSynth.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
SpeechVoice voice(const QString &id, const QString &language, int quality)
{
    return {id, id, language, quality};
}
} // namespace

class SpeechServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bestVoice_data()
    {
        QTest::addColumn<QList<SpeechVoice>>("voices");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("quality before language")
            << QList<SpeechVoice>{voice("de-default", "de-DE", 1), voice("en-enhanced", "en-US", 2)} << "de-DE"
            << "en-enhanced";
        QTest::newRow("wanted language among equals")
            << QList<SpeechVoice>{voice("en", "en-US", 1), voice("de", "de-DE", 1)} << "de-DE"
            << "de";
        QTest::newRow("tie keeps the earlier")
            << QList<SpeechVoice>{voice("de-1", "de-DE", 1), voice("de-2", "de-AT", 1)} << "de-DE"
            << "de-1";
        QTest::newRow("no French: English before Italian")
            << QList<SpeechVoice>{voice("it", "it-IT", 1), voice("en", "en-GB", 1)} << "fr-FR"
            << "en";
        QTest::newRow("premium of another language wins")
            << QList<SpeechVoice>{voice("pt", "pt-BR", 2), voice("ja", "ja-JP", 3)} << "pt-BR"
            << "ja";
        QTest::newRow("no voices") << QList<SpeechVoice>{} << "en-US"
                                   << "";
        // The engine's voices in the order of their locales' names: the
        // Caribbean one comes first among the English ones.
        QTest::newRow("the full locale among the language's voices")
            << QList<SpeechVoice>{voice("caribbean", "en-029", 1), voice("british", "en-GB", 1),
                                  voice("american", "en-US", 1)}
            << "en-US"
            << "american";
        QTest::newRow("the full locale as Qt names a US voice")
            << QList<SpeechVoice>{voice("caribbean", "en-029", 1), voice("american", "en", 1)} << "en-US"
            << "american";
        QTest::newRow("no voice of the full locale: the engine's default for the language")
            << QList<SpeechVoice>{voice("caribbean", "en-029", 1), voice("british", "en-GB", 1)} << "en-US"
            << "";
        QTest::newRow("a better voice of another region still wins")
            << QList<SpeechVoice>{voice("caribbean", "en-029", 1), voice("british", "en-GB", 2)} << "en-US"
            << "british";
    }
    void bestVoice()
    {
        QFETCH(QList<SpeechVoice>, voices);
        QFETCH(QString, preferred);
        QFETCH(QString, chosen);
        const auto best = SpeechService::bestVoice(voices, {preferred});
        QCOMPARE(best ? best->identifier : QString(), chosen);
    }

    void rate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("synthRate");
        QTest::addColumn<double>("qtRate");
        QTest::newRow("usual") << 0.5 << 0.5 << 0.0;
        QTest::newRow("above the maximum") << 2.0 << 1.0 << 1.0;
        QTest::newRow("negative") << -0.3 << 0.0 << -1.0;
        QTest::newRow("slow") << 0.25 << 0.25 << -0.5;
    }
    void rate()
    {
        QFETCH(double, rate);
        QFETCH(double, synthRate);
        QFETCH(double, qtRate);
        MemorySpeechSynth synth;
        SpeechService speech(synth);
        speech.speak(QStringLiteral("hi"), QString(), rate, [] {});
        QCOMPARE(synth.spoken.last().rate, synthRate);
        QCOMPARE(QtSpeechSynth::qtRate(synthRate), qtRate);
    }

    // The system's locale list as the voice choice reads it: a C locale
    // names no language, so the choice falls back to English.
    void preferredLanguagesOfTheSystem_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("C") << QStringList{"C"} << QStringList{};
        QTest::newRow("POSIX") << QStringList{"POSIX"} << QStringList{};
        QTest::newRow("German, then C") << QStringList{"de-DE", "C"} << QStringList{"de-DE"};
        QTest::newRow("Brazilian Portuguese") << QStringList{"pt-BR", "pt"} << QStringList{"pt-BR", "pt"};
    }
    void preferredLanguagesOfTheSystem()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QStringList, named);
        QCOMPARE(QtSpeechSynth::namedLanguages(uiLanguages), named);
        // A Welsh voice listed first is no one's choice here: each list
        // wants English or a language without a voice.
        const QList<SpeechVoice> voices{voice("welsh", "cy", 1), voice("english", "en-US", 1)};
        const auto best = SpeechService::bestVoice(voices, QtSpeechSynth::namedLanguages(uiLanguages));
        QVERIFY(best);
        QCOMPARE(best->identifier, QStringLiteral("english"));
    }

    // The engine's locales: C (the voices of languages Qt cannot name,
    // under the name "en") is left out, the rest in the order of their names
    // whatever order the engine gave.
    void voiceLocalesOfTheEngine()
    {
        const QList<QLocale> engine{QLocale(QStringLiteral("en_GB")), QLocale::c(), QLocale(QStringLiteral("de_DE")),
                                    QLocale(QStringLiteral("en_US"))};
        QStringList names;
        for (const QLocale &l : QtSpeechSynth::voiceLocales(engine))
            names << l.name();
        QCOMPARE(names, (QStringList{"de_DE", "en_US", "en_GB"}));
    }

    void chosenVoiceWhenInstalled()
    {
        MemorySpeechSynth synth;
        synth.installedVoices = {voice("en-premium", "en-US", 3), voice("low-de", "de-DE", 1)};
        SpeechService speech(synth);
        speech.speak(QStringLiteral("a"), QStringLiteral("low-de"), 0.5, [] {});
        QCOMPARE(synth.spoken.last().voice, std::optional<QString>(QStringLiteral("low-de")));
        QCOMPARE(speech.currentVoiceIdentifier(), QStringLiteral("low-de"));
        speech.speak(QStringLiteral("b"), QStringLiteral("missing"), 0.5, [] {});
        QCOMPARE(synth.spoken.last().voice, std::optional<QString>(QStringLiteral("en-premium")));
    }

    void completionOnceAfterSpeakingEnds()
    {
        MemorySpeechSynth synth;
        SpeechService speech(synth);
        int completions = 0;
        bool speakingAtCompletion = true;
        speech.speak(QStringLiteral("hello"), QString(), 0.5, [&] {
            ++completions;
            speakingAtCompletion = speech.isSpeaking();
        });
        QVERIFY(speech.isSpeaking());
        synth.finish(synth.spoken.last().number);
        synth.finish(synth.spoken.last().number);
        QCOMPARE(completions, 1);
        QVERIFY(!speakingAtCompletion);
    }

    // stop() ends speaking at once and its completion never runs; a late
    // report of an utterance that was replaced leaves the new one alone.
    void stoppedAndReplacedUtterances()
    {
        MemorySpeechSynth synth;
        SpeechService speech(synth);
        QStringList done;
        speech.speak(QStringLiteral("one"), QString(), 0.5, [&] { done << "one"; });
        const quint64 first = synth.spoken.last().number;
        speech.stop();
        QVERIFY(!speech.isSpeaking());
        synth.cancel(first);
        speech.speak(QStringLiteral("two"), QString(), 0.5, [&] { done << "two"; });
        const quint64 second = synth.spoken.last().number;
        speech.speak(QStringLiteral("three"), QString(), 0.5, [&] { done << "three"; });
        synth.finish(second); // late: "two" was replaced
        QVERIFY(speech.isSpeaking());
        synth.finish(synth.spoken.last().number);
        QCOMPARE(done, QStringList{"three"});
        QVERIFY(!speech.isSpeaking());
        speech.speak(QStringLiteral("four"), QString(), 0.5, [&] { done << "four"; });
        synth.cancel(synth.spoken.last().number);
        QCOMPARE(done, QStringList{"three"});
        QVERIFY(!speech.isSpeaking());
    }

    // Without its module the voice has no voices, an utterance ends unspoken
    // after the caller has its number, and the reason names the file looked for.
    void aMissingVoiceModuleIsNamed()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("vantorix_system_voice.so"));
        ModuleSpeechSynth synth(QStringList{missing});
        QVERIFY(synth.error().isEmpty()); // not tried yet
        SpeechService speech(synth);
        int completions = 0;
        speech.speak(QStringLiteral("agent ready"), QString(), 1.0, [&] { ++completions; });
        QVERIFY2(QTest::qWaitFor([&] { return !speech.isSpeaking(); }, 5000), "the unspoken utterance did not end");
        QVERIFY(synth.voices().isEmpty());
        QVERIFY2(synth.error().startsWith(
                     QStringLiteral("The system voice cannot speak: its speech library could not be loaded (")),
                 qPrintable(synth.error()));
        QVERIFY2(synth.error().contains(missing + QStringLiteral(": no such file")), qPrintable(synth.error()));
        // the module the build makes loads
        ModuleSpeechSynth built(QStringList{QStringLiteral(VANTORIX_SYSTEM_VOICE_MODULE)});
        (void)built.preferredLanguages();
        QVERIFY2(built.error().isEmpty(), qPrintable(built.error()));
    }

    // One utterance through flite, which needs no sound server to synthesise.
    void fliteUtteranceEndsOnce()
    {
        if (!QTextToSpeech::availableEngines().contains(QStringLiteral("flite")))
            QSKIP("the flite engine of Qt TextToSpeech is not installed");
        QtSpeechSynth synth(QStringLiteral("flite"));
        SpeechService speech(synth);
        int completions = 0;
        speech.speak(QStringLiteral("agent ready"), QString(), 1.0, [&] { ++completions; });
        QVERIFY(QTest::qWaitFor([&] { return !speech.isSpeaking(); }, 15000));
        if (completions == 0)
            QSKIP("flite could not play here (no audio output)");
        QTest::qWait(300);
        QCOMPARE(completions, 1);
    }
};

VANTORIX_TEST(SpeechServiceTest)
#include "tst_SpeechService.moc"
