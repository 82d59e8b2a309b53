// The status menu's rows as built at an opening, and the popover's rules.

#include "shell/PopoverRules.h"
#include "shell/StatusMenuModel.h"
#include "foundation/TranscriptionEngines.h"

#include "support/TestRunner.h"

#include <QTest>

#include <algorithm>

namespace {

StatusMenuState signedIn()
{
    StatusMenuState s;
    s.signedIn = true;
    s.version = QStringLiteral("0.1.0");
    s.models = {{"gpt-transcribe", "GPT", "OpenAI"}, {"vx-qwen3-asr-fast", "Qwen Fast", "fast"}};
    s.selectedModel = QStringLiteral("gpt-transcribe");
    s.engine = QStringLiteral("server");
    s.translationLanguage = QStringLiteral("en");
    return s;
}

const StatusMenuRow *find(const QList<StatusMenuRow> &rows, const QString &title)
{
    for (const auto &r : rows)
        if (r.title == title)
            return &r;
    return nullptr;
}

} // namespace

class StatusMenuModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signedOutWithoutAccessibility()
    {
        StatusMenuState s;
        s.accessibilityTrusted = false;
        s.callSeconds = 12;
        s.version = QStringLiteral("0.1.0");
        const QStringList titles = statusmenu::titles(statusmenu::build(s, {}, {}));
        QCOMPARE(
            titles,
            (QStringList{"[header]", "---", QString::fromUtf8("Sign In…"), "Command Mode (hands-free)",
                         QString::fromUtf8("Voice Agent (“agent …”)"), "What can I say here?", "Hover Inspector", "---",
                         QString::fromUtf8("Check for Updates…"), "Restart", "Quit Vantorix", "Version 0.1.0"}));
    }

    // The hover inspector is reached from the menu, also by Ctrl+I.
    void hoverInspectorRow()
    {
        int toggles = 0;
        StatusMenuActions a;
        a.toggleHoverInspector = [&toggles] { ++toggles; };
        const QList<StatusMenuRow> rows = statusmenu::build(StatusMenuState{}, a, {});
        const auto row = std::find_if(rows.begin(), rows.end(), [](const StatusMenuRow &r) {
            return r.title == QLatin1String("Hover Inspector");
        });
        QVERIFY(row != rows.end());
        // A key of the whole desktop, not one that works only while the menu is open.
        QVERIFY(row->key.isEmpty());
        QCOMPARE(row->globalKey, QStringLiteral("Super+Shift+I"));
        QVERIFY(row->action);
        row->action();
        QCOMPARE(toggles, 1);
    }

    void popupStaysOnTheAnchorsScreen_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("room on the right") << QRect(100, 100, 80, 30) << QRect(0, 0, 1280, 800) << QPoint(180, 100);
        // The popover's languages button near the right edge of a 1280-pixel screen.
        QTest::newRow("no room on the right") << QRect(1185, 200, 80, 30) << QRect(0, 0, 1280, 800) << QPoint(985, 200);
        QTest::newRow("near the bottom") << QRect(100, 700, 80, 30) << QRect(0, 0, 1280, 800) << QPoint(180, 500);
        QTest::newRow("second screen") << QRect(2500, 50, 80, 30) << QRect(1280, 0, 1280, 1024) << QPoint(2300, 50);
    }
    void popupStaysOnTheAnchorsScreen()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, screen);
        QFETCH(QPoint, at);
        const QSize popup(200, 300);
        QCOMPARE(popoverrules::popupPosition(anchor, popup, screen), at);
        QVERIFY(screen.contains(QRect(at, popup)));
    }

    void updatesOffInABuildTree()
    {
        StatusMenuState s;
        const QString check = QString::fromUtf8("Check for Updates…");
        QVERIFY(find(statusmenu::build(s, {}, {}), check)->enabled);
        s.updatesOffReason = QStringLiteral("Updates are off for a build tree.");
        const QList<StatusMenuRow> rows = statusmenu::build(s, {}, {});
        QVERIFY(!find(rows, check)->enabled);
        QCOMPARE(find(rows, check)->tooltip, *s.updatesOffReason);
    }

    void signedInWithTheSettingsSection()
    {
        const QStringList titles = statusmenu::titles(statusmenu::build(signedIn(), {}, {}));
        QCOMPARE(titles.mid(0, 9),
                 (QStringList{"[header]", "---", "Model\tGPT", "[model slider]", "Transcription\tServer (cloud)",
                              "Languages\tAuto-detect", "Translation\tOff", "---", "Command Mode (hands-free)"}));
        QVERIFY(titles.contains("Open App"));
        QVERIFY(!titles.contains("Chat Hub"));
        QVERIFY(titles.contains(QString::fromUtf8("Vantorix Panel…")));
    }

    void bandsThatDependOnState_data()
    {
        QTest::addColumn<double>("callSeconds");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<bool>("showChat");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a call of 75 s") << 75.0 << 0 << false << "Stop Recording the Call (01:15)";
        QTest::newRow("a call of 3725 s") << 3725.0 << 0 << false << "Stop Recording the Call (1:02:05)";
        QTest::newRow("three unsent takes") << -1.0 << 3 << false << "Send unsent dictations (3)";
        QTest::newRow("chat hub flag") << -1.0 << 0 << true << "Chat Hub";
    }
    void bandsThatDependOnState()
    {
        QFETCH(double, callSeconds);
        QFETCH(int, unsent);
        QFETCH(bool, showChat);
        QFETCH(QString, expected);
        StatusMenuState s = signedIn();
        if (callSeconds >= 0)
            s.callSeconds = callSeconds;
        s.unsentCount = unsent;
        s.showChatHub = showChat;
        QVERIFY(statusmenu::titles(statusmenu::build(s, {}, {})).contains(expected));
        s.signedIn = false; // signed out: never the chat hub, never the call item
        const QStringList out = statusmenu::titles(statusmenu::build(s, {}, {}));
        QCOMPARE(out.contains(expected), unsent > 0);
    }

    void unreachableServiceIsShownWhileSignedIn()
    {
        StatusMenuState s = signedIn();
        const QString row = QString::fromUtf8("Service unreachable — dictations are kept");
        QVERIFY(!statusmenu::titles(statusmenu::build(s, {}, {})).contains(row));
        s.serviceUnreachable = true;
        const auto rows = statusmenu::build(s, {}, {});
        const StatusMenuRow *shown = find(rows, row);
        QVERIFY(shown);
        QVERIFY(!shown->enabled);
        s.signedIn = false; // signed out, the sign-in row says what to do
        QVERIFY(!statusmenu::titles(statusmenu::build(s, {}, {})).contains(row));
    }

    void modelRowShowsRawCodeAndChecksNothing()
    {
        StatusMenuState s = signedIn();
        s.selectedModel = QStringLiteral("custom/model-x");
        s.engine = QStringLiteral("somethingElse");
        const auto rows = statusmenu::build(s, {}, {});
        const StatusMenuRow *model = find(rows, "Model");
        QCOMPARE(model->value, QStringLiteral("custom/model-x"));
        for (const auto &r : model->children)
            QVERIFY(!r.checked);
        const StatusMenuRow *engine = find(rows, "Transcription");
        QCOMPARE(engine->value, QStringLiteral("somethingElse"));
        for (const auto &r : engine->children)
            QVERIFY(!r.checked);
    }

    // An engine that cannot run here is greyed with the reason the settings
    // give, and choosing it is impossible; the others still set the engine.
    void unavailableEnginesAreGreyedWithTheirReason_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("unavailable");
        QTest::newRow("service chosen, two engines out") << "server" << QStringList{"moonshine", "whisperKit"};
        QTest::newRow("an unavailable engine is the stored one") << "moonshine" << QStringList{"moonshine"};
        QTest::newRow("every on-device engine out")
            << "appleSpeech" << QStringList{"appleSpeech", "moonshine", "whisperLargeV3", "whisperTurbo", "whisperKit"};
        QTest::newRow("none out") << "whisperTurbo" << QStringList{};
    }
    void unavailableEnginesAreGreyedWithTheirReason()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, unavailable);
        StatusMenuState s = signedIn();
        s.engine = current;
        for (const QString &code : unavailable)
            s.enginesUnavailable.insert(code, QStringLiteral("no runtime for ") + code);
        QStringList chosen;
        StatusMenuHandlers h;
        h.setEngine = [&chosen](const QString &engine) { chosen << engine; };
        const QList<StatusMenuRow> rows = statusmenu::build(s, {}, h);
        const StatusMenuRow *engine = find(rows, "Transcription");
        QVERIFY(engine);
        QCOMPARE(engine->children.size(), transcriptionengines::all().size());
        QStringList offered;
        for (int i = 0; i < engine->children.size(); ++i) {
            const StatusMenuRow &row = engine->children.at(i);
            const auto &[code, name] = transcriptionengines::all().at(i);
            QCOMPARE(row.checked, code == current);
            if (unavailable.contains(code)) {
                const QString reason = QStringLiteral("no runtime for ") + code;
                QVERIFY2(!row.enabled, qPrintable(code));
                QCOMPARE(row.title, name + QString::fromUtf8(" — Not available on this computer: ") + reason);
                QCOMPARE(row.tooltip, QStringLiteral("Not available on this computer: ") + reason);
                QVERIFY(!row.action);
            } else {
                QVERIFY2(row.enabled, qPrintable(code));
                QCOMPARE(row.title, name);
                QVERIFY(row.action);
                row.action();
                offered << code;
            }
        }
        // Only the rows that can run set the engine, each once.
        QCOMPARE(chosen, offered);
        QVERIFY(offered.contains(QStringLiteral("server")));
    }

    void languagesAndTranslation()
    {
        StatusMenuState s = signedIn();
        s.dictationLanguages = {"de", "en", "fr", "es", "it", "pt"};
        s.userLanguages = {"en", "nl"};
        QStringList written;
        StatusMenuHandlers h;
        int writes = 0;
        h.setDictationLanguages = [&](const QStringList &l) {
            written = l;
            ++writes;
        };
        auto rows = statusmenu::build(s, {}, h);
        const StatusMenuRow *languages = find(rows, "Languages");
        // The chosen six first, then the user's own, then the common ones; each once.
        QCOMPARE(languages->children.at(2).title, QStringLiteral("German"));
        QCOMPARE(languages->children.at(8).title, QStringLiteral("Dutch"));
        const StatusMenuRow *dutch = &languages->children.at(8);
        dutch->action(); // a seventh: nothing at all
        QCOMPARE(writes, 0);
        languages->children.at(2).action(); // untick German
        QCOMPARE(written, (QStringList{"en", "fr", "es", "it", "pt"}));
        languages->children.at(0).action(); // Auto-detect
        QCOMPARE(written, QStringList{});

        s.translationEnabled = true;
        s.translationLanguage = QStringLiteral("es");
        rows = statusmenu::build(s, {}, h);
        QCOMPARE(find(rows, "Translation")->value, QStringLiteral("Spanish"));
        s.translationLanguage = QStringLiteral("xx");
        rows = statusmenu::build(s, {}, h);
        const StatusMenuRow *translation = find(rows, "Translation");
        QCOMPARE(translation->value, QStringLiteral("xx"));
        for (const auto &r : translation->children)
            QVERIFY(!r.checked);
    }

    void actionsReachTheDelegate()
    {
        QStringList ran;
        StatusMenuActions a;
        a.quit = [&] { ran << "quit"; };
        a.openApp = [&] { ran << "open"; };
        StatusMenuState s;
        const auto rows = statusmenu::build(s, a, {});
        const StatusMenuRow *quit = find(rows, "Quit Vantorix");
        QCOMPARE(quit->key, QStringLiteral("q"));
        quit->action();
        find(rows, QString::fromUtf8("Sign In…"))->action();
        QCOMPARE(ran, (QStringList{"quit", "open"}));
    }
};

class PopoverRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastDictation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // "-": no card
        QTest::newRow("trimmed") << "  buy milk \n"
                                 << "buy milk";
        QTest::newRow("whitespace only") << " \n "
                                         << "-";
        QTest::newRow("network error") << "Network error: offline"
                                       << "-";
        QTest::newRow("parse failure") << "Failed to parse response"
                                       << "-";
        QTest::newRow("lower-case error is dictation") << "error handling is hard"
                                                       << "error handling is hard";
        QTest::newRow("prefix after spaces, checked trimmed") << "  Error 42"
                                                              << "-";
    }
    void lastDictation()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(popoverrules::lastDictationText(text).value_or(QStringLiteral("-")), shown);
    }

    void languageList()
    {
        const auto list = popoverrules::orderedLanguages({"de", "en"}, {"en", "fr"});
        QCOMPARE(list.at(0).second, QStringLiteral("German"));
        QCOMPARE(list.at(1).second, QStringLiteral("English"));
        QCOMPARE(list.at(2).second, QStringLiteral("French"));
        for (int i = 4; i < list.size(); ++i)
            QVERIFY(list.at(i - 1).second <= list.at(i).second);
        QCOMPARE(list.size(), 73);
        QCOMPARE(popoverrules::toggleLanguage({"a", "b", "c", "d", "e", "f"}, "g"),
                 (QStringList{"a", "b", "c", "d", "e", "f"}));
        QCOMPARE(popoverrules::toggleLanguage({"de", "en"}, "de"), QStringList{"en"});
    }

    void pickerSearch()
    {
        const QList<QPair<QString, QString>> options{{"en", "English"}, {"es", "Spanish"}, {"sv", "Swedish"}};
        QCOMPARE(popoverrules::filteredOptions(options, "span").size(), 1);
        QCOMPARE(popoverrules::filteredOptions(options, "SPAN").first().first, QStringLiteral("es"));
        QCOMPARE(popoverrules::filteredOptions(options, "").size(), 3);
        QCOMPARE(popoverrules::pickerListHeight(10), 240);
        QCOMPARE(popoverrules::pickerListHeight(5), 155);
    }

    void tierPicker_data()
    {
        QTest::addColumn<int>("stops");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("released");
        // Track 266 wide (picker 300): three stops at 17, 150, 283; four at
        // 17, 105.7, 194.3, 283.
        QTest::newRow("three, beyond the leading end") << 3 << -40.0 << 0;
        QTest::newRow("three, half way to the second") << 3 << 17.0 + 266 * 0.25 << 1;
        QTest::newRow("three, near the last") << 3 << 270.0 << 2;
        QTest::newRow("three, beyond the trailing end") << 3 << 400.0 << 2;
        QTest::newRow("four, half way to the second") << 4 << 17.0 + 266 / 6.0 << 1;
        QTest::newRow("four, just short of half way") << 4 << 17.0 + 266 / 6.0 - 2 << 0;
        QTest::newRow("four, near the third") << 4 << 190.0 << 2;
        QTest::newRow("four, beyond the trailing end") << 4 << 400.0 << 3;
    }
    void tierPicker()
    {
        QFETCH(int, stops);
        QFETCH(double, x);
        QFETCH(int, released);
        QCOMPARE(popoverrules::tierReleaseIndex(popoverrules::tierDragPosition(x, 266, stops), stops), released);
        QStringList codes;
        for (int i = 0; i < stops; ++i)
            codes << QStringLiteral("model-%1").arg(i);
        // A model that is no stop rests on the second stop.
        QCOMPARE(popoverrules::tierIndex(codes, QStringLiteral("custom")), 1);
        QCOMPARE(popoverrules::tierIndex(codes, codes.last()), stops - 1);
        QCOMPARE(popoverrules::badgeDotDiameter(16), 7.2);
        QCOMPARE(popoverrules::badgeDotDiameter(12), 7.0);
    }
};

VANTORIX_TEST(StatusMenuModelTest)
VANTORIX_TEST(PopoverRulesTest)
#include "tst_StatusMenuModel.moc"
