// Icons of applications by the names usage data gives them, over desktop
// entries indexed on a worker: names and ids, aliases, the first word, and
// misses remembered once the index is there.

#include "platform/memory/MemorySystemControl.h"
#include "settings/AppIconLookup.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QList<DesktopEntryApplication> fixtureEntries()
{
    return {
        {QStringLiteral("Google Chrome"), QStringLiteral("/usr/share/applications/google-chrome.desktop"),
         QStringLiteral("google-chrome")},
        {QStringLiteral("Slack"), QStringLiteral("/usr/share/applications/slack.desktop"), QStringLiteral("slack")},
        {QStringLiteral("Files"), QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop"),
         QStringLiteral("org.gnome.Nautilus")},
        {QStringLiteral("Visual Studio Code"), QStringLiteral("/usr/share/applications/code.desktop"),
         QStringLiteral("/opt/code/code.png")},
        // A later entry of a key already taken does not replace the first.
        {QStringLiteral("Slack"), QStringLiteral("/home/u/.local/share/applications/slack.desktop"),
         QStringLiteral("slack-old")},
        // An id never shadows another entry's name.
        {QStringLiteral("Terminal"), QStringLiteral("/usr/share/applications/files.desktop"),
         QStringLiteral("utilities-terminal")},
        {QStringLiteral("No Icon"), QStringLiteral("/usr/share/applications/noicon.desktop"), QString()},
        {QStringLiteral("Web Browser"), QStringLiteral("/usr/share/applications/chromium.desktop"),
         QStringLiteral("chromium")},
    };
}

// Windows on the taskbar: named by their window class, known by their desktop id.
QList<RunningApplication> fixtureRunning()
{
    RunningApplication chromium;
    chromium.pid = 10;
    chromium.name = QStringLiteral("Chromium");
    chromium.desktopId = QStringLiteral("chromium");
    RunningApplication terminal; // a running "Terminal" of another entry wins over the installed one
    terminal.pid = 11;
    terminal.name = QStringLiteral("Terminal");
    terminal.desktopId = QStringLiteral("slack");
    RunningApplication unknown; // no entry: its name is left to the index
    unknown.pid = 12;
    unknown.name = QStringLiteral("Google Chrome");
    unknown.desktopId = QStringLiteral("nowhere");
    return {chromium, terminal, unknown};
}

} // namespace

class AppIconLookupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookups_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon"); // empty: none
        QTest::newRow("name") << "Google Chrome"
                              << "google-chrome";
        QTest::newRow("hyphenated id") << "google-chrome"
                                       << "google-chrome";
        QTest::newRow("alias") << "Chrome"
                               << "google-chrome";
        QTest::newRow("first word") << "Slack Beta"
                                    << "slack";
        QTest::newRow("first entry wins") << "slack"
                                          << "slack";
        QTest::newRow("reverse-DNS id's last part") << "Nautilus"
                                                    << "org.gnome.Nautilus";
        QTest::newRow("name before another entry's id") << "Files"
                                                        << "org.gnome.Nautilus";
        QTest::newRow("alias to an image file") << "vscode"
                                                << "/opt/code/code.png";
        QTest::newRow("entry without icon") << "No Icon"
                                            << "";
        QTest::newRow("nothing matches") << "Unknown App"
                                         << "";
    }
    void lookups()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        MemorySystemControl system;
        system.installed = fixtureEntries();
        system.running = fixtureRunning();
        AppIconLookup lookup(system);
        QSignalSpy ready(&lookup, &AppIconLookup::indexReady);
        QVERIFY(!lookup.icon(name).has_value()); // placeholder until the index is built
        QVERIFY(ready.wait());
        QCOMPARE(lookup.icon(name).value_or(QString()), icon);
    }

    void emptyKeysAskNothing()
    {
        MemorySystemControl system;
        AppIconLookup lookup(system);
        QVERIFY(!lookup.icon(QStringLiteral("  \u200B ")).has_value());
        QVERIFY(!lookup.isIndexReady());
        QTest::qWait(20);
        QVERIFY(!lookup.isIndexReady()); // no scan was started for an empty key
    }

    void resolvedOncePerRun()
    {
        MemorySystemControl system;
        system.installed = fixtureEntries();
        AppIconLookup lookup(system);
        lookup.prepare();
        QTRY_VERIFY(lookup.isIndexReady());
        QVERIFY(!lookup.icon(QStringLiteral("Spotify")).has_value());
        QCOMPARE(lookup.icon(QStringLiteral("Slack")).value_or(QString()), QStringLiteral("slack"));
        // An entry installed after the index was built is not found by a new name either:
        // the index is built once per run.
        system.installed.append(
            {QStringLiteral("Spotify"), QStringLiteral("/x/spotify.desktop"), QStringLiteral("spotify")});
        lookup.prepare();
        QVERIFY(lookup.isIndexReady());
        QVERIFY(!lookup.icon(QStringLiteral("spotify")).has_value());
        QVERIFY(!lookup.icon(QStringLiteral("Spotify Premium")).has_value());
    }
};
VANTORIX_TEST(AppIconLookupTest)
#include "tst_AppIconLookup.moc"
