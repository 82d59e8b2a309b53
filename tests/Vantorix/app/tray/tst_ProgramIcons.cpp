// Every icon the program draws is found, whatever icon theme the desktop has:
// the application's icon and the symbols of its menus and popover, compiled in
// and shipped under resources/icons/hicolor for the install.

#include "shell/views/FooterView.h"
#include "shell/views/LastDictationRow.h"
#include "shell/views/StatusMenu.h"

#include "shell/StatusMenuModel.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/desktop/AppIcons.h"

#include <QFile>
#include <QIcon>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

class ProgramIconsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyIconDraws();
    void popoverAndMenuIcons();
};

void ProgramIconsTest::everyIconDraws()
{
    // No theme of the desktop may lend or hide them.
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    const auto restore = qScopeGuard([theme] { QIcon::setThemeName(theme); });
    const QString shipped = qEnvironmentVariable("VANTORIX_SOURCE_DIR")
        + QStringLiteral("/resources/icons/hicolor/scalable/apps/");
    for (const QString &name : appicons::names()) {
        QVERIFY2(!appicons::icon(name).pixmap(32, 32).isNull(), qPrintable(name));
        QVERIFY2(QFile::exists(shipped + name + QStringLiteral(".svg")), qPrintable(name));
    }
    QVERIFY(appicons::icon(QStringLiteral("no-such-icon")).isNull());
    const QImage app = appicons::applicationImage(46);
    QCOMPARE(app.size(), QSize(46, 46));
    QVERIFY(app.pixelColor(23, 23).alpha() > 0);
}

void ProgramIconsTest::popoverAndMenuIcons()
{
    for (const QString &symbol : StatusMenu::symbols())
        QVERIFY2(!StatusMenu::iconFor(symbol).pixmap(16, 16).isNull(), qPrintable(symbol));
    // Every row of the menu that names a symbol draws it, signed in and out,
    // with every optional row there.
    for (const bool signedIn : {false, true}) {
        StatusMenuState state;
        state.signedIn = signedIn;
        state.accessibilityTrusted = false;
        state.callSeconds = 12.0;
        state.unsentCount = 2;
        state.serviceUnreachable = true;
        state.showChatHub = true;
        state.models = {{QStringLiteral("gpt-transcribe"), QStringLiteral("GPT"), QString()}};
        state.selectedModel = QStringLiteral("gpt-transcribe");
        QList<StatusMenuRow> rows = statusmenu::build(state, StatusMenuActions{}, StatusMenuHandlers{});
        int withIcon = 0;
        while (!rows.isEmpty()) {
            const StatusMenuRow row = rows.takeFirst();
            rows += row.children;
            if (row.icon.isEmpty())
                continue;
            ++withIcon;
            QVERIFY2(!StatusMenu::iconFor(row.icon).pixmap(16, 16).isNull(),
                     qPrintable(row.title + QStringLiteral(": ") + row.icon));
        }
        QVERIFY(withIcon > 8);
    }
    ManualClock clock;
    LastDictationRow row(clock);
    row.setText(QStringLiteral("hello"));
    QVERIFY(!row.copyButton()->icon().pixmap(16, 16).isNull());
    FooterView footer({}, QStringLiteral("1.0.0"));
    QVERIFY(!footer.quitButton()->icon().pixmap(16, 16).isNull());
}

VANTORIX_TEST(ProgramIconsTest)
#include "tst_ProgramIcons.moc"
