// Which shortcut a transcript triggers: longest phrase first across modes,
// ties in list order, the three modes' remainders, and the shortcut list's
// own rules (only enabled shortcuts kept, the dictionary's entries, the
// catalogue of action types).

#include "voicecommands/core/VoiceShortcutList.h"
#include "voicecommands/core/VoiceShortcutMatch.h"

#include "platform/Clock.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

// "mode:phrase|phrase" per shortcut; ids are "s0", "s1" … in list order.
QList<VoiceCommand> shortcuts(const QStringList &rows)
{
    QList<VoiceCommand> list;
    for (const QString &row : rows) {
        VoiceCommand c;
        c.id = QStringLiteral("s%1").arg(list.size());
        c.matchMode = row.section(QLatin1Char(':'), 0, 0);
        c.triggerPhrase = row.section(QLatin1Char(':'), 1);
        c.actionType = QStringLiteral("open_app");
        list << c;
    }
    return list;
}

} // namespace

class VoiceShortcutMatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void match_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("id"); // empty: no match
        QTest::addColumn<QString>("remaining");

        QTest::newRow("exact, case and white space") << QStringList{"exact:open mail"} << "  OPEN MAIL \n"
                                                     << "s0"
                                                     << "";
        QTest::newRow("exact fails on a full stop, shorter starts_with wins")
            << QStringList{"starts_with:open", "exact:open mail"} << "Open mail."
            << "s0"
            << "mail.";
        QTest::newRow("starts_with remainder") << QStringList{"starts_with:search"} << "Search for cheap flights"
                                               << "s0"
                                               << "for cheap flights";
        QTest::newRow("starts_with needs no word boundary") << QStringList{"starts_with:search"} << "searching flights"
                                                            << "s0"
                                                            << "ing flights";
        QTest::newRow("contains keeps inner spaces") << QStringList{"contains:mail"} << "please check my mail now"
                                                     << "s0"
                                                     << "please check my   now";
        QTest::newRow("several phrases, second one") << QStringList{"exact:open mail | check mail"} << "check mail"
                                                     << "s0"
                                                     << "";
        QTest::newRow("empty parts dropped") << QStringList{"exact:a||b"} << "b"
                                             << "s0"
                                             << "";
        QTest::newRow("equal length: earlier shortcut wins")
            << QStringList{"contains:alpha", "contains:gamma"} << "gamma alpha"
            << "s0"
            << "gamma";
        QTest::newRow("longest phrase wins over list order")
            << QStringList{"starts_with:open", "starts_with:open my notes"} << "open my notes today"
            << "s1"
            << "today";
        QTest::newRow("unknown mode never matches") << QStringList{"fuzzy:open mail"} << "open mail"
                                                    << ""
                                                    << "";
        QTest::newRow("only bars: no candidate") << QStringList{"exact:| |"} << "|"
                                                 << ""
                                                 << "";
        QTest::newRow("blank transcript") << QStringList{"contains:a"} << " \n\t"
                                          << ""
                                          << "";
        QTest::newRow("grapheme lengths: combining accent counts once")
            << QStringList{"starts_with:cafe\u0301"} << "Cafe\u0301 au lait"
            << "s0"
            << "au lait";
        QTest::newRow("no match") << QStringList{"exact:open mail"} << "open the mail"
                                  << ""
                                  << "";
    }
    void match()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, transcript);
        QFETCH(QString, id);
        QFETCH(QString, remaining);
        const auto found = voiceshortcuts::match(shortcuts(rows), transcript);
        QCOMPARE(found.has_value(), !id.isEmpty());
        if (found) {
            QCOMPARE(found->command.id, id);
            QCOMPARE(found->remainingText, remaining);
        }
    }

    // The list keeps only enabled shortcuts (a disabled one neither matches
    // nor reaches the dictionary), and spells each phrase once.
    void listKeepsEnabledOnly()
    {
        ManualClock clock;
        QList<VoiceCommand> fetched = shortcuts({"exact:Gmail", "exact:gmail|inbox", "exact:secret"});
        fetched[2].isEnabled = false;
        VoiceShortcutList list([fetched]() -> QCoro::Task<QList<VoiceCommand>> { co_return fetched; }, clock);
        list.loadIfNeeded();
        QTRY_COMPARE(list.commands().size(), 2);
        QVERIFY(!list.match(QStringLiteral("secret")));
        QCOMPARE(list.match(QStringLiteral("inbox"))->command.id, QStringLiteral("s1"));
        const QList<QMap<QString, QString>> entries = list.dictionaryEntries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).value("word"), QStringLiteral("Gmail"));
        QCOMPARE(entries.at(1).value("word"), QStringLiteral("inbox"));
    }

    // Fresh for 300 s after a fetch that kept some shortcut; an empty list is
    // fetched again at the next take.
    void freshness()
    {
        ManualClock clock;
        int fetches = 0;
        QList<VoiceCommand> next;
        VoiceShortcutList list(
            [&]() -> QCoro::Task<QList<VoiceCommand>> {
                ++fetches;
                co_return next;
            },
            clock);
        list.loadIfNeeded();
        QTRY_COMPARE(fetches, 1);
        clock.advance(60 * 1000);
        next = shortcuts({"exact:hello"});
        list.loadIfNeeded();
        QTRY_COMPARE(fetches, 2);
        QTRY_COMPARE(list.commands().size(), 1);
        clock.advance(60 * 1000);
        list.loadIfNeeded();
        QCoreApplication::processEvents();
        QCOMPARE(fetches, 2);
        clock.advance(5 * 60 * 1000);
        list.loadIfNeeded();
        QTRY_COMPARE(fetches, 3);
    }

    // The editor's catalogue: the built-in entries the service lacks go
    // first, the service's order is kept; a failure leaves a filled catalogue
    // alone and fills an empty one with the two built-in entries.
    void actionsCatalog_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<bool>("secondFails");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("neither built-in") << QStringList{"run_shortcut", "type_text"} << false << QStringList{}
                                          << QStringList{"open_web_page", "open_app", "run_shortcut", "type_text"};
        QTest::newRow("service has open_app") << QStringList{"type_text", "open_app"} << false << QStringList{}
                                              << QStringList{"open_web_page", "type_text", "open_app"};
        QTest::newRow("service has open_web_page")
            << QStringList{"open_web_page", "type_text"} << false << QStringList{}
            << QStringList{"open_app", "open_web_page", "type_text"};
        QTest::newRow("service has both") << QStringList{"open_app", "x", "open_web_page"} << false << QStringList{}
                                          << QStringList{"open_app", "x", "open_web_page"};
        QTest::newRow("empty answer") << QStringList{} << false << QStringList{}
                                      << QStringList{"open_web_page", "open_app"};
        QTest::newRow("failure when empty")
            << QStringList{"!"} << false << QStringList{} << QStringList{"open_web_page", "open_app"};
        QTest::newRow("failure keeps the last") << QStringList{"type_text"} << true << QStringList{}
                                                << QStringList{"open_web_page", "open_app", "type_text"};
        QTest::newRow("second answer replaces")
            << QStringList{"type_text"} << false << QStringList{"open_app"} << QStringList{"open_web_page", "open_app"};
    }
    void actionsCatalog()
    {
        QFETCH(QStringList, first);
        QFETCH(bool, secondFails);
        QFETCH(QStringList, second);
        QFETCH(QStringList, expected);
        ManualClock clock;
        VoiceShortcutList list({}, clock);
        QStringList answer = first;
        bool fail = first == QStringList{"!"};
        list.setCatalogFetch([&]() -> QCoro::Task<QList<ActionCatalogEntry>> {
            if (fail)
                throw std::runtime_error("HTTP 500");
            QList<ActionCatalogEntry> entries;
            for (const QString &id : answer)
                entries << ActionCatalogEntry{id, id.toUpper(), {}, {}, {}, QStringLiteral("service")};
            co_return entries;
        });
        QSignalSpy changed(&list, &VoiceShortcutList::actionsCatalogChanged);
        QCoro::waitFor(list.fetchActionsCatalog());
        QCOMPARE(changed.size(), 1);
        if (secondFails || !second.isEmpty()) {
            fail = secondFails;
            answer = second;
            QCoro::waitFor(list.fetchActionsCatalog());
        }
        QStringList ids;
        for (const ActionCatalogEntry &entry : list.actionsCatalog())
            ids << entry.id;
        QCOMPARE(ids, expected);
        // The built-in entries are whole records.
        for (const ActionCatalogEntry &entry : list.actionsCatalog()) {
            if (entry.source != QStringLiteral("builtin"))
                continue;
            const bool web = entry.id == QStringLiteral("open_web_page");
            QCOMPARE(entry.name, web ? QStringLiteral("Open Web Page") : QStringLiteral("Open App"));
            QCOMPARE(entry.iconName, web ? QStringLiteral("globe") : QStringLiteral("app.badge"));
            QCOMPARE(entry.iconColor, web ? QStringLiteral("#007AFF") : QStringLiteral("#FF9500"));
            QVERIFY(!entry.description.isEmpty());
        }
    }
};

VANTORIX_TEST(VoiceShortcutMatchTest)
#include "tst_VoiceShortcutMatch.moc"
