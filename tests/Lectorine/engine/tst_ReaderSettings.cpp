// The reader's settings as stored: what a fresh install reads, how bad or
// out-of-range values load without being rewritten, and that every
// assignment writes at once. Also the language of a text and the voice
// chosen for it.

#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/ScreenVoices.h"
#include "platform/UserDefaults.h"
#include "platform/linux/TextcatLanguageGuess.h"
#include "platform/memory/MemoryLanguageGuess.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

using namespace readersettings;

class ReaderSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFreshInstall()
    {
        UserDefaults defaults;
        ScreenReaderSettings s(defaults);
        QCOMPARE(s.enabled(), false);
        QCOMPARE(s.showsButton(), true);
        QCOMPARE(s.shortcut(), ReaderShortcut::CommandOptionR);
        QCOMPARE(s.voices(), QVariantMap());
        QCOMPARE(s.speed(), 1.0);
        QCOMPARE(s.barAtTop(), true);
        QCOMPARE(s.autoScroll(), true);
        QCOMPARE(s.offersArticles(), true);
        QCOMPARE(s.azureRegion(), QStringLiteral("westeurope"));
        QCOMPARE(s.hasAzureKey(), false);
        // Loading writes nothing.
        QCOMPARE(defaults.keys(), QStringList());
    }

    void storedValuesLoad_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("loaded");
        QTest::newRow("speed above the range") << kSpeed.name << QVariant(3) << "speed" << QVariant(2.0);
        QTest::newRow("speed below the range") << kSpeed.name << QVariant(0.1) << "speed" << QVariant(0.5);
        QTest::newRow("speed as text") << kSpeed.name << QVariant(QStringLiteral("1.5")) << "speed" << QVariant(1.0);
        QTest::newRow("enabled as text") << kEnabled.name << QVariant(QStringLiteral("yes")) << "enabled"
                                         << QVariant(false);
        QTest::newRow("button as text keeps its default")
            << kShowsButton.name << QVariant(QStringLiteral("no")) << "showsButton" << QVariant(true);
        QTest::newRow("enabled as a number") << kEnabled.name << QVariant(1) << "enabled" << QVariant(true);
        QTest::newRow("a number among the voices")
            << kVoices.name
            << QVariant(
                   QVariantMap{{QStringLiteral("en"), QStringLiteral("ms:en-US-AvaNeural")}, {QStringLiteral("de"), 4}})
            << "voices" << QVariant(QVariantMap());
        QTest::newRow("voices as a list")
            << kVoices.name << QVariant(QVariantList{QStringLiteral("x")}) << "voices" << QVariant(QVariantMap());
        QTest::newRow("region with blanks and capitals") << kAzureRegion.name << QVariant(QStringLiteral("  WestUS2 "))
                                                         << "azureRegion" << QVariant(QStringLiteral("westus2"));
        QTest::newRow("blank region") << kAzureRegion.name << QVariant(QStringLiteral("   ")) << "azureRegion"
                                      << QVariant(QStringLiteral("westeurope"));
    }
    void storedValuesLoad()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, property);
        QFETCH(QVariant, loaded);
        UserDefaults defaults;
        defaults.set(key, stored);
        ScreenReaderSettings s(defaults);
        QCOMPARE(s.property(property.toUtf8().constData()), loaded);
        // The bad or out-of-range value stays as it was stored.
        QCOMPARE(defaults.object(key), stored);
    }

    void shortcutLoads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ReaderShortcut>("loaded");
        QTest::newRow("raw value") << QStringLiteral("optionEscape") << ReaderShortcut::OptionEscape;
        QTest::newRow("off") << QStringLiteral("off") << ReaderShortcut::Off;
        QTest::newRow("other letter case") << QStringLiteral("ControlOptionR") << ReaderShortcut::CommandOptionR;
        QTest::newRow("unknown") << QStringLiteral("shiftR") << ReaderShortcut::CommandOptionR;
    }
    void shortcutLoads()
    {
        QFETCH(QString, stored);
        QFETCH(ReaderShortcut, loaded);
        UserDefaults defaults;
        defaults.setString(kShortcut.name, stored);
        ScreenReaderSettings s(defaults);
        QCOMPARE(s.shortcut(), loaded);
        QCOMPARE(defaults.string(kShortcut.name), stored);
    }

    void assignmentsWriteAsAssigned()
    {
        UserDefaults defaults;
        ScreenReaderSettings s(defaults);
        QSignalSpy shortcut(&s, &ScreenReaderSettings::shortcutChanged);
        s.setSpeed(3.0);
        QCOMPARE(defaults.doubleValue(kSpeed.name), 3.0);
        s.setAzureRegion(QStringLiteral(" northeurope"));
        QCOMPARE(defaults.string(kAzureRegion.name), QStringLiteral(" northeurope"));
        // The same value again still writes and announces.
        s.setShortcut(ReaderShortcut::CommandOptionR);
        QCOMPARE(shortcut.count(), 1);
        QCOMPARE(defaults.string(kShortcut.name), QStringLiteral("commandOptionR"));
        s.setHasAzureKey(true);
        QVERIFY(!defaults.keys().join(QLatin1Char(',')).contains(QLatin1String("Key")));
    }

    void theHostsDefaultIsRegistered()
    {
        UserDefaults defaults;
        ScreenReaderSettings s(defaults);
        s.registerEnabledDefault(false);
        QCOMPARE(s.enabled(), false);
        QCOMPARE(defaults.object(kEnabled.name), QVariant(false));
        UserDefaults on;
        on.setBool(kEnabled.name, true);
        ScreenReaderSettings t(on);
        t.registerEnabledDefault(false);
        QCOMPARE(t.enabled(), true);
    }

    void languageOfATextFromTheFingerprints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("empty") << QString() << QStringLiteral("en");
        QTest::newRow("greek") << QStringLiteral("Η γλώσσα είναι το σύστημα επικοινωνίας των ανθρώπων και "
                                                 "χρησιμοποιείται καθημερινά από όλους μας.")
                               << QStringLiteral("el");
        QTest::newRow("english") << QStringLiteral("The quick brown fox jumps over the lazy dog while the cat "
                                                   "watches from the window of the old house.")
                                 << QStringLiteral("en");
        QTest::newRow("german") << QStringLiteral("Die Sprache ist das wichtigste Mittel der Verständigung "
                                                  "zwischen den Menschen und wird täglich benutzt.")
                                << QStringLiteral("de");
    }
    void languageOfATextFromTheFingerprints()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        TextcatLanguageGuess guess;
        QCOMPARE(screenvoices::detectLanguage(guess, text), language);
    }

    // Without the library no language is guessed, and the reason says so.
    void languageGuessWithoutItsLibrary()
    {
        TextcatLanguageGuess guess(QStringLiteral("/usr/share/libexttextcat/"),
                                   QByteArrayLiteral("libvantorix-no-such-textcat.so.0"));
        QVERIFY(!guess.dominantLanguage(QStringLiteral("Der Hund läuft über die Straße."),
                                        {QStringLiteral("de"), QStringLiteral("en")}));
        QVERIFY2(guess.error().startsWith(QStringLiteral(
                     "The language of a text is not guessed: the language guessing library could not be loaded (")),
                 qPrintable(guess.error()));
        QVERIFY2(guess.error().contains(QStringLiteral("libvantorix-no-such-textcat.so.0")), qPrintable(guess.error()));
        TextcatLanguageGuess installed;
        QVERIFY(installed.dominantLanguage(QStringLiteral("The dog runs across the road to the house."),
                                           {QStringLiteral("de"), QStringLiteral("en")}));
        QVERIFY(installed.error().isEmpty());
    }

    void japaneseIsOneOfTheSix()
    {
        TextcatLanguageGuess guess;
        const QString l = screenvoices::detectLanguage(guess, QStringLiteral("日本語の文章はここにあります。"));
        QVERIFY2(screenvoices::languages().contains(l), qPrintable(l));
    }

    void onlyTheFirst2000CharactersAreAsked()
    {
        MemoryLanguageGuess guess;
        screenvoices::detectLanguage(guess, QString(2500, QLatin1Char('a')));
        QCOMPARE(guess.asked.value(0).size(), 2000);
    }

    void voiceForALanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariantMap>("choices");
        QTest::addColumn<QString>("voice"); // empty: none
        QTest::newRow("saved British voice")
            << QStringLiteral("en") << QVariantMap{{QStringLiteral("en"), QStringLiteral("ms:en-GB-SoniaNeural")}}
            << QStringLiteral("en-GB-SoniaNeural");
        QTest::newRow("stale choice falls back")
            << QStringLiteral("en") << QVariantMap{{QStringLiteral("en"), QStringLiteral("ms:en-US-GoneNeural")}}
            << QStringLiteral("en-US-AvaNeural");
        QTest::newRow("a choice of another language stays")
            << QStringLiteral("en") << QVariantMap{{QStringLiteral("en"), QStringLiteral("ms:de-DE-KatjaNeural")}}
            << QStringLiteral("de-DE-KatjaNeural");
        QTest::newRow("greek without a choice")
            << QStringLiteral("el") << QVariantMap() << QStringLiteral("el-GR-NestorasNeural");
        QTest::newRow("portuguese") << QStringLiteral("pt") << QVariantMap() << QString();
    }
    void voiceForALanguage()
    {
        QFETCH(QString, language);
        QFETCH(QVariantMap, choices);
        QFETCH(QString, voice);
        const std::optional<ReaderVoice> v = screenvoices::voice(language, choices);
        QCOMPARE(v ? v->name() : QString(), voice);
    }
};
VANTORIX_TEST(ReaderSettingsTest)
#include "tst_ReaderSettings.moc"
