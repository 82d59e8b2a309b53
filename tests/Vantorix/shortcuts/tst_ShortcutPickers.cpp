// The editor's two pickers: which actions and applications a search text
// keeps, the empty list's text, and the installed applications as the picker
// lists them (one per desktop-file id, sorted by name ignoring case).

#include "shortcuts/InstalledApplications.h"
#include "shortcuts/ShortcutPickers.h"
#include "support/TestRunner.h"

#include <QTest>

namespace {

const QList<ActionCatalogEntry> kPickerCatalog = {
    {QStringLiteral("open_web_page"), QStringLiteral("Open Web Page"), QStringLiteral("Open a web page"), {}, {}, {}},
    {QStringLiteral("open_app"),
     QStringLiteral("Open App"),
     QStringLiteral("Launch a specific application"),
     {},
     {},
     {}},
    {QStringLiteral("open_url_list"), QStringLiteral("Reading list"), {}, {}, {}, {}},
    {QStringLiteral("mute"), QStringLiteral("Mute"), QStringLiteral("Silence the speakers"), {}, {}, {}},
};

DesktopEntryApplication pickerApp(const QString &name, const QString &id, const QString &file = {})
{
    return DesktopEntryApplication{name, file.isEmpty() ? QStringLiteral("/apps/") + id : file, {}, id};
}

QStringList actionIds(const QList<ActionCatalogEntry> &entries)
{
    QStringList ids;
    for (const ActionCatalogEntry &e : entries)
        ids << e.id;
    return ids;
}

QStringList appNames(const QList<DesktopEntryApplication> &apps)
{
    QStringList names;
    for (const DesktopEntryApplication &a : apps)
        names << a.name;
    return names;
}

} // namespace

class ShortcutPickersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void actions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty: all") << "" << QStringList{"open_web_page", "open_app", "open_url_list", "mute"};
        QTest::newRow("blanks: all") << "   " << QStringList{"open_web_page", "open_app", "open_url_list", "mute"};
        QTest::newRow("an id fragment") << "open_" << QStringList{"open_web_page", "open_app", "open_url_list"};
        QTest::newRow("a description, any case") << "SPEAKERS" << QStringList{"mute"};
        QTest::newRow("trimmed name") << "  web " << QStringList{"open_web_page"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void actions()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        QCOMPARE(actionIds(shortcutpickers::filterActions(kPickerCatalog, query)), ids);
    }

    void noMatchShowsTheTextAsTyped()
    {
        QCOMPARE(shortcutpickers::noActionsText(QStringLiteral(" xyz ")), QStringLiteral("No actions match \" xyz \""));
        QCOMPARE(shortcutpickers::noAppsText(QStringLiteral(" xyz ")), QStringLiteral("No apps match \" xyz \""));
        QCOMPARE(shortcutpickers::noAppsText(QString()), QStringLiteral("No apps found"));
    }

    void apps_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blanks: all") << "  " << QStringList{"Calculator", "Text Editor", "Files"};
        QTest::newRow("a name with blanks before") << "  calc" << QStringList{"Calculator"};
        QTest::newRow("an id that no name holds") << "org.gnome" << QStringList{"Calculator", "Files"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void apps()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        const QList<DesktopEntryApplication> apps{pickerApp("Calculator", "org.gnome.Calculator.desktop"),
                                                  pickerApp("Text Editor", "mousepad.desktop"),
                                                  pickerApp("Files", "org.gnome.Nautilus.desktop")};
        QCOMPARE(appNames(shortcutpickers::filterApps(apps, query)), names);
    }

    void installedAppsSortedAndOnePerId()
    {
        const QList<DesktopEntryApplication> listed = installedapps::forPicker(
            {pickerApp("gamma", "gamma.desktop"), pickerApp("beta", "beta.desktop", "/home/u/beta.desktop"),
             pickerApp("Alpha", "alpha.desktop"), pickerApp("beta (system)", "beta.desktop", "/usr/beta.desktop"),
             DesktopEntryApplication{QStringLiteral("Delta"), QStringLiteral("/x/delta.desktop"), {}, {}}});
        QCOMPARE(appNames(listed), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
        // The first of one id wins (the desktop lists the user's folder first).
        QCOMPARE(listed.at(1).entryFile, QStringLiteral("/home/u/beta.desktop"));
        // Without an id from the desktop, the file's name is the id.
        QCOMPARE(listed.at(2).id, QStringLiteral("delta.desktop"));
    }

    void aChosenAppIsStoredByItsIdFileAndName()
    {
        const StringMap values = installedapps::stepValues(pickerApp(
            "Calculator", "org.gnome.Calculator.desktop", "/usr/share/applications/org.gnome.Calculator.desktop"));
        QCOMPARE(values.value("bundle_identifier"), QStringLiteral("org.gnome.Calculator.desktop"));
        QCOMPARE(values.value("app_path"), QStringLiteral("/usr/share/applications/org.gnome.Calculator.desktop"));
        QCOMPARE(values.value("app_name"), QStringLiteral("Calculator"));
    }
};

VANTORIX_TEST(ShortcutPickersTest)
#include "tst_ShortcutPickers.moc"
