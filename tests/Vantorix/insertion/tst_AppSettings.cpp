#include "insertion/AppSettings.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QMetaProperty metaProperty(const QObject &o, const char *name)
{
    const int index = o.metaObject()->indexOfProperty(name);
    return index >= 0 ? o.metaObject()->property(index) : QMetaProperty();
}

// The stored object, with a list of strings read back as a QStringList.
QVariant storedValue(const UserDefaults &d, const QString &key)
{
    const QVariant v = d.object(key);
    return v.typeId() == QMetaType::QVariantList ? QVariant(v.toStringList()) : v;
}

AutoEnterWordLimits limits(std::initializer_list<std::pair<const char *, AutoEnterWordLimit>> entries)
{
    AutoEnterWordLimits out;
    for (const auto &[k, v] : entries)
        out.insert(QString::fromUtf8(k), v);
    return out;
}

} // namespace

class AppSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_defaults = std::make_unique<UserDefaults>(); }

    void everyDefaultAndNothingWrittenBeforeFirstChange_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *p, const char *k, QVariant v) { QTest::newRow(p) << p << k << v; };
        row("clipboardHistoryEnabled", "clipboardHistoryEnabled", false);
        row("hotkey", "clipboardHotkey", QVariant::fromValue(KeyChord{keymods::super | keymods::shift, 'v'}));
        row("maxHistoryItems", "clipboardMaxHistoryItems", QVariant::fromValue<qint64>(100));
        row("clearHistoryOnQuit", "clipboardClearHistoryOnQuit", false);
        row("pasteToLastInput", "dictationPasteToLastInput", true);
        row("spaceAfterSentenceEnd", "dictationSpaceAfterSentenceEnd", true);
        row("autoPaste", "clipboardAutoPaste", true);
        row("autoSubmitEnabled", "clipboardAutoSubmitEnabled", false);
        row("autoSubmitAppNames", "clipboardAutoSubmitAppNames", QStringList());
        row("autoSubmitSites", "clipboardAutoSubmitSites", QStringList());
        row("autoSubmitWordLimits", "clipboardAutoSubmitWordLimits", QVariant::fromValue(AutoEnterWordLimits()));
        row("showMediaBar", "clipboardShowMediaBar", false);
        row("suppressAccessibilityAlert", "clipboardSuppressAccessibilityAlert", false);
        row("dismissRecentOnPaste", "clipboardDismissRecentOnPaste", true);
        row("agentCommandEnabled", "agentCommandEnabled", true);
        row("agentTriggerPhrase", "agentTriggerPhrase", QString("agent"));
        row("agentSpeakResponses", "agentSpeakResponses", true);
        row("agentVoiceIdentifier", "agentVoiceIdentifier", QString(""));
        row("agentSpeechRate", "agentSpeechRate", 0.5);
        row("agentTTSEngine", "agentTTSEngine", QString("kokoro"));
        row("agentKokoroVoice", "agentKokoroVoice", QString("af_heart"));
        row("agentHandsFree", "agentHandsFree", true);
        row("agentASREngine", "agentASREngine", QString("server"));
        row("orvelRoutingEnabled", "orvelRoutingEnabled", true);
        row("orvelProjectPath", "orvelProjectPath", QString(""));
        row("orvelActionThreshold", "orvelActionThreshold", 0.6);
        row("orvelPrefilterEnabled", "orvelPrefilterEnabled", true);
        row("dictationSoundsEnabled", "dictationSoundsEnabled", true);
        row("orvelActionsOnlyInCommandMode", "orvelActionsOnlyInCommandMode", false);
        row("sendToChatGPTEnabled", "sendToChatGPTEnabled", false);
        row("sendToClaudeEnabled", "sendToClaudeEnabled", false);
        row("sendToClaudeCodeEnabled", "sendToClaudeCodeEnabled", false);
    }
    void everyDefaultAndNothingWrittenBeforeFirstChange()
    {
        QFETCH(QString, property);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        AppSettings settings(*m_defaults);
        QCOMPARE(settings.property(qPrintable(property)), expected);
        QVERIFY(m_defaults->keys().isEmpty());

        // The first change of any property writes every setting, defaults included.
        settings.setShowMediaBar(true);
        QCOMPARE(m_defaults->keys().size(), 32);
        QVERIFY(m_defaults->contains(key));
        if (property == "hotkey")
            QCOMPARE(storedValue(*m_defaults, key), QVariant(QStringLiteral("Shift+Super+v")));
        else if (property != "showMediaBar" && property != "autoSubmitWordLimits")
            QCOMPARE(storedValue(*m_defaults, key), expected);
    }

    void typedReadsKeepTheirTypesAcrossReopen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("standard.json");
        QVariantMap written;
        {
            UserDefaults defaults(file);
            AppSettings settings(defaults);
            settings.setClipboardHistoryEnabled(true);
            settings.setHotkey({keymods::control, 0xff1b});
            settings.setMaxHistoryItems(250);
            settings.setPasteToLastInput(false);
            settings.setAutoSubmitAppNames({"Notes", "Mail"});
            settings.setAutoSubmitSites({"example.com"});
            settings.setAutoSubmitWordLimits(limits({{"app:notes", {true, 3}}, {"site:example.com", {false, 12}}}));
            settings.setAgentTriggerPhrase("computer");
            settings.setAgentSpeechRate(0.75);
            settings.setOrvelActionThreshold(1.0);
            settings.setAgentASREngine("pocketsphinx");
            settings.setSendToClaudeEnabled(true);
            for (int i = settings.metaObject()->propertyOffset(); i < settings.metaObject()->propertyCount(); ++i)
                written.insert(settings.metaObject()->property(i).name(),
                               settings.metaObject()->property(i).read(&settings));
            QVERIFY(defaults.synchronize());
        }
        UserDefaults reopened(file);
        AppSettings loaded(reopened);
        for (auto it = written.begin(); it != written.end(); ++it)
            QVERIFY2(loaded.property(qPrintable(it.key())) == it.value(), qPrintable(it.key()));
        QCOMPARE(reopened.object("clipboardClearHistoryOnQuit").typeId(), int(QMetaType::Bool));
        QCOMPARE(reopened.object("orvelActionThreshold").typeId(), int(QMetaType::Double));
        QCOMPARE(reopened.object("clipboardMaxHistoryItems").typeId(), int(QMetaType::LongLong));
    }

    void loadRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char *name, const char *k, QVariant s, const char *p, QVariant e) {
            QTest::newRow(name) << k << s << p << e;
        };
        row("history limit below 10 loads as is", "clipboardMaxHistoryItems", 5, "maxHistoryItems",
            QVariant::fromValue<qint64>(5));
        const QVariant superShiftV = QVariant::fromValue(KeyChord{keymods::super | keymods::shift, 'v'});
        row("hot key as text", "clipboardHotkey", "Ctrl+Alt+k", "hotkey",
            QVariant::fromValue(KeyChord{keymods::control | keymods::alt, 'k'}));
        row("hot key of no key", "clipboardHotkey", "Ctrl+Alt", "hotkey", superShiftV);
        row("hot key unreadable", "clipboardHotkey", "Ctrl+Hyper+k", "hotkey", superShiftV);
        // The older form: each field as it was read, then rewritten.
        row("older modifiers stored as string", "clipboardHotkeyModifiers", "4096", "hotkey", superShiftV);
        row("older modifiers", "clipboardHotkeyModifiers", 4096, "hotkey",
            QVariant::fromValue(KeyChord{keymods::control, 'v'}));
        row("older key code out of 32-bit range", "clipboardHotkeyKeyCode", QVariant::fromValue<qint64>(4294967296),
            "hotkey", superShiftV);
        row("older negative key code", "clipboardHotkeyKeyCode", -1, "hotkey", superShiftV);
        row("older key code", "clipboardHotkeyKeyCode", 40, "hotkey",
            QVariant::fromValue(KeyChord{keymods::super | keymods::shift, 'k'}));
        row("typed Boolean ignores a string", "clipboardAutoPaste", "false", "autoPaste", true);
        row("typed double ignores a string", "agentSpeechRate", "0.9", "agentSpeechRate", 0.5);
        row("coerced Boolean reads number 1", "sendToChatGPTEnabled", 1, "sendToChatGPTEnabled", true);
        row("coerced Boolean reads string yes", "sendToClaudeEnabled", "YES", "sendToClaudeEnabled", true);
        row("coerced Boolean reads string true", "sendToClaudeCodeEnabled", "true", "sendToClaudeCodeEnabled", true);
        row("coerced Boolean reads number 0", "sendToClaudeCodeEnabled", 0, "sendToClaudeCodeEnabled", false);
        row("trigger phrase trimmed", "agentTriggerPhrase", " hey there \n", "agentTriggerPhrase",
            QString("hey there"));
        row("blank trigger phrase", "agentTriggerPhrase", "   ", "agentTriggerPhrase", QString("agent"));
        row("app names normalised", "clipboardAutoSubmitAppNames",
            QStringList{" Safari", "SAFARI", "Säfari", "", "unknown", "Notes"}, "autoSubmitAppNames",
            QStringList{"Safari", "Notes"});
        row("app names not strings", "clipboardAutoSubmitAppNames", QVariantList{1, "Notes"}, "autoSubmitAppNames",
            QStringList());
        row("word limits not JSON", "clipboardAutoSubmitWordLimits", QByteArray("not json"), "autoSubmitWordLimits",
            QVariant::fromValue(AutoEnterWordLimits()));
        row("word limit entry without words", "clipboardAutoSubmitWordLimits",
            QByteArray(R"({"app:notes":{"atLeast":true,"words":3},"app:mail":{"atLeast":true}})"),
            "autoSubmitWordLimits", QVariant::fromValue(AutoEnterWordLimits()));
        row("word limits decoded", "clipboardAutoSubmitWordLimits",
            QByteArray(R"({"app:notes":{"atLeast":true,"words":3}})"), "autoSubmitWordLimits",
            QVariant::fromValue(limits({{"app:notes", {true, 3}}})));
    }
    void loadRules()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        m_defaults->set(key, stored);
        AppSettings settings(*m_defaults);
        QCOMPARE(settings.property(qPrintable(property)), expected);
        // Loading writes nothing, but the hot key's older form becomes its text.
        const bool older = key == "clipboardHotkeyModifiers" || key == "clipboardHotkeyKeyCode";
        QCOMPARE(m_defaults->keys(), QStringList{older ? QStringLiteral("clipboardHotkey") : key});
    }

    void writeRules_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariantList>("announced");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("history limit raised to 10")
            << "maxHistoryItems"
            << "clipboardMaxHistoryItems" << QVariant::fromValue<qint64>(3)
            << QVariantList{QVariant::fromValue<qint64>(3), QVariant::fromValue<qint64>(10)}
            << QVariant::fromValue<qint64>(10);
        QTest::newRow("history limit of 10 holds")
            << "maxHistoryItems"
            << "clipboardMaxHistoryItems" << QVariant::fromValue<qint64>(10)
            << QVariantList{QVariant::fromValue<qint64>(10)} << QVariant::fromValue<qint64>(10);
        const QStringList raw{" Safari", "safari", "SÁFARI", "", "Unknown", "Notes "};
        QTest::newRow("app names normalised")
            << "autoSubmitAppNames"
            << "clipboardAutoSubmitAppNames" << QVariant(raw) << QVariantList{raw, QStringList{"Safari", "Notes"}}
            << QVariant(QStringList{"Safari", "Notes"});
        QTest::newRow("trigger phrase kept with blanks")
            << "agentTriggerPhrase"
            << "agentTriggerPhrase" << QVariant(" hey ") << QVariantList{QString(" hey ")}
            << QVariant(QString(" hey "));
    }
    void writeRules()
    {
        QFETCH(QString, property);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariantList, announced);
        QFETCH(QVariant, stored);
        AppSettings settings(*m_defaults);
        QSignalSpy spy(&settings, metaProperty(settings, qPrintable(property)).notifySignal());
        QSignalSpy willChange(&settings, &AppSettings::settingsWillChange);
        QVERIFY(settings.setProperty(qPrintable(property), value));
        QVariantList seen;
        for (const QList<QVariant> &args : spy)
            seen << args.first();
        QCOMPARE(seen, announced);
        QCOMPARE(willChange.count(), announced.size());
        QCOMPARE(settings.property(qPrintable(property)), stored);
        QCOMPARE(storedValue(*m_defaults, key), stored);
    }

    void effectiveTriggerPhrase()
    {
        AppSettings settings(*m_defaults);
        settings.setAgentTriggerPhrase("  jarvis \n");
        QCOMPARE(settings.effectiveAgentTriggerPhrase(), QString("jarvis"));
        settings.setAgentTriggerPhrase(" \t ");
        QCOMPARE(settings.effectiveAgentTriggerPhrase(), QString("agent"));
    }

private:
    std::unique_ptr<UserDefaults> m_defaults;
};

class AutoEnterTest : public QObject {
    Q_OBJECT

    using Kind = AutoEnterDecision::Kind;
    using OptText = std::optional<QString>;

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_unique<UserDefaults>();
        m_settings = std::make_unique<AppSettings>(*m_defaults);
    }

    void decision_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<AutoEnterWordLimits>("wordLimits");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptText>("appName");
        QTest::addColumn<OptText>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<AutoEnterWordLimit>("heldBy");

        const QStringList apps{"Safari", "Notes"};
        const QStringList sites{"example.com"};
        const AutoEnterWordLimits none;
        const OptText noURL;
        const int off = int(Kind::NotEnabled), send = int(Kind::Submit), held = int(Kind::HeldByWordLimit);
        const AutoEnterWordLimit atLeast3{true, 3}, atMost3{false, 3};

        QTest::newRow("master switch off") << false << apps << sites << limits({{"app:notes", atLeast3}}) << "hi"
                                           << OptText("Notes") << noURL << off << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("listed app") << true << apps << sites << none << "hi" << OptText("Notes") << noURL << send
                                    << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("app with blanks and other case") << true << apps << sites << none << "hi" << OptText("  NOTES\n")
                                                        << noURL << send << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("app with other accents") << true << apps << sites << none << "hi" << OptText("Säfári") << noURL
                                                << send << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("app not listed") << true << apps << sites << none << "hi" << OptText("Mail") << noURL << off
                                        << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("Unknown app never matches")
            << true << QStringList{"unknown"} << sites << none << "hi" << OptText("Unknown") << noURL << off
            << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("blank app never matches") << true << apps << sites << none << "hi" << OptText("  ") << noURL
                                                 << off << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("www form of a listed site")
            << true << apps << sites << none << "hi" << OptText("Firefox") << OptText("https://www.example.com/a?b")
            << send << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("other subdomain of a listed site")
            << true << apps << sites << none << "hi" << OptText("Firefox") << OptText("https://mail.example.com/")
            << off << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("host without scheme")
            << true << apps << sites << none << "hi" << OptText("Firefox") << OptText("Example.com/path") << send
            << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("site limit wins over app limit")
            << true << apps << sites
            << limits({{"site:example.com", atLeast3}, {"app:notes", AutoEnterWordLimit{false, 100}}}) << "two words"
            << OptText("Notes") << OptText("example.com") << held << qint64(2) << atLeast3;
        QTest::newRow("at least 3: two words held")
            << true << apps << sites << limits({{"app:notes", atLeast3}}) << "two words" << OptText("Notes") << noURL
            << held << qint64(2) << atLeast3;
        QTest::newRow("at least 3: three words sent")
            << true << apps << sites << limits({{"app:notes", atLeast3}}) << " one\ttwo\nthree  " << OptText("Notes")
            << noURL << send << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("at most 3: four words held")
            << true << apps << sites << limits({{"app:notes", atMost3}}) << "one two three four" << OptText("Notes")
            << noURL << held << qint64(4) << atMost3;
        QTest::newRow("at most 3: three words sent")
            << true << apps << sites << limits({{"app:notes", atMost3}}) << "one  two three" << OptText("Notes")
            << noURL << send << qint64(0) << AutoEnterWordLimit{};
        QTest::newRow("blank text counts 0 words")
            << true << apps << sites << limits({{"app:notes", AutoEnterWordLimit{true, 1}}}) << " \n\t"
            << OptText("Notes") << noURL << held << qint64(0) << AutoEnterWordLimit{true, 1};
        QTest::newRow("limit of an accented name by its folded key")
            << true << QStringList{"Café"} << sites << limits({{"app:cafe", atMost3}}) << "one two three four"
            << OptText("CAFE") << noURL << held << qint64(4) << atMost3;
    }
    void decision()
    {
        QFETCH(bool, enabled);
        QFETCH(QStringList, apps);
        QFETCH(QStringList, sites);
        QFETCH(AutoEnterWordLimits, wordLimits);
        QFETCH(QString, text);
        QFETCH(OptText, appName);
        QFETCH(OptText, url);
        QFETCH(int, kind);
        QFETCH(qint64, count);
        QFETCH(AutoEnterWordLimit, heldBy);
        m_settings->setAutoSubmitEnabled(enabled);
        m_settings->setAutoSubmitAppNames(apps);
        m_settings->setAutoSubmitSites(sites);
        m_settings->setAutoSubmitWordLimits(wordLimits);

        const AutoEnterDecision d = m_settings->autoEnterDecision(text, appName, url);
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(m_settings->shouldAutoSubmit(appName, url), kind != int(Kind::NotEnabled));
        if (d.kind == Kind::HeldByWordLimit) {
            QCOMPARE(d.wordCount, count);
            QCOMPARE(d.limit, heldBy);
        }
    }

    void siteEdits()
    {
        QSignalSpy saved(m_settings.get(), &AppSettings::autoSubmitSitesChanged);
        m_settings->setAutoSubmitForSiteOf(true, QString("no-dot-host"));
        m_settings->setAutoSubmitForSiteOf(true, std::nullopt);
        QCOMPARE(saved.count(), 0);
        QVERIFY(m_defaults->keys().isEmpty());

        m_settings->setAutoSubmitForSiteOf(true, QString("https://www.Example.com/x"));
        m_settings->setAutoSubmitForSiteOf(true, QString("example.com"));
        QCOMPARE(m_settings->autoSubmitSites(), QStringList{"example.com"});
        QCOMPARE(saved.count(), 1);

        m_settings->setAutoSubmitSites({"example.com", "other.org", "example.com"});
        m_settings->setAutoSubmitForSiteOf(false, QString("http://example.com"));
        QCOMPARE(m_settings->autoSubmitSites(), QStringList{"other.org"});
        QCOMPARE(m_defaults->stringArray("clipboardAutoSubmitSites"), QStringList{"other.org"});
        QVERIFY(!m_settings->autoSubmitEnabled());
    }

    void appEdits()
    {
        m_settings->setAutoSubmitForApp(true, QString(" Café "));
        m_settings->setAutoSubmitForApp(true, QString("CAFE"));
        m_settings->setAutoSubmitForApp(true, QString("unknown"));
        m_settings->setAutoSubmitForApp(true, QString("Notes"));
        QCOMPARE(m_settings->autoSubmitAppNames(), (QStringList{"Café", "Notes"}));

        m_settings->setAutoSubmitForApp(false, QString("cafÉ"));
        QCOMPARE(m_settings->autoSubmitAppNames(), QStringList{"Notes"});
        QCOMPARE(m_defaults->stringArray("clipboardAutoSubmitAppNames"), QStringList{"Notes"});
        QVERIFY(!m_settings->autoSubmitEnabled());
    }

    void appOptions()
    {
        const auto item = [](OptText source) {
            ClipboardItem copied;
            copied.sourceApplication = std::move(source);
            return copied;
        };
        const QList<ClipboardItem> items{item("mail"),   item("Mail"),  item(std::nullopt), item("Unknown"),
                                         item(" MAIL "), item("Notes"), item("notes")};
        const QList<AutoSubmitAppOption> rows = AppSettings::autoSubmitAppOptions(items,
                                                                                  {"NOTES", "zed", "Alpha", " "});
        const QList<AutoSubmitAppOption> expected{
            {"mail", "mail", 3, false},
            // An enabled application is shown as the clipboard items write it.
            {"notes", "Notes", 2, true},
            {"alpha", "Alpha", 0, true},
            {"zed", "zed", 0, true},
        };
        QCOMPARE(rows, expected);
    }

private:
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<AppSettings> m_settings;
};

VANTORIX_TEST(AppSettingsTest)
VANTORIX_TEST(AutoEnterTest)
#include "tst_AppSettings.moc"
