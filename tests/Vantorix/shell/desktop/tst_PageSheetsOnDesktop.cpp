// The real program's sheets and questions of its desktop window on a private
// desktop, each opened the way a user opens it: the Coach sheet from Home's
// "All tips", History's question before a dictation is deleted, and New AI
// Employee from the Agents list's "New agent". Each is screenshotted as
// xwd -root reads the screen without a compositing manager, then with
// xcompmgr: neither may show a solid black block, and what shows without the
// manager must show with it.

#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "devservice/DevServiceState.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QDateTime>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int kSheetStepMs = 20000;
const QString kKept = QStringLiteral("meeting notes for tuesday");

void switcherOn(bool on)
{
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    if (on)
        settings::write(*settingsFile, settingspagessettings::kShowWorkspaceSwitcher, true);
    else
        settings::remove(*settingsFile, settingspagessettings::kShowWorkspaceSwitcher);
    settingsFile->synchronize();
}

QJsonObject dictation(const QString &id, const QString &text)
{
    return QJsonObject{{"id", id},
                       {"result", text},
                       {"status", "completed"},
                       {"word_count", int(text.split(QLatin1Char(' ')).size())},
                       {"duration", 1.5},
                       {"active_app", "Notes"},
                       {"platform", "linux"},
                       {"created_at", QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs)}};
}

void key(const QString &name)
{
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

// The one shown window of that name, once it shows; empty after the wait.
QString windowNamed(const QString &pattern)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            found = desktop::visibleWindowsNamed(pattern).value(0);
            return !found.isEmpty();
        },
        kSheetStepMs);
    return found;
}

} // namespace

#define VERIFY_SHOWN_AS_DRAWN(shots, surface)                                                                          \
    do {                                                                                                               \
        const QString stray = (shots).check(surface);                                                                  \
        QVERIFY2(stray.isEmpty(), qPrintable(stray));                                                                  \
    } while (false)

class PageSheetsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachShowsWhatItDraws()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xsetroot")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop, xcompmgr, xsetroot and xwd");
        desktop::run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2e8b57")});
        switcherOn(true);
        const auto restore = qScopeGuard([] { switcherOn(false); });
        screencompare::CompositedShots shots;
        desktop::App app;
        QVERIFY(app.start());
        const auto stop = qScopeGuard([&] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kSheetStepMs),
                 qPrintable(app.log()));
        app.service().state().data(app.userId()).transcriptions = {dictation(QStringLiteral("s-kept"), kKept)};
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        auto click = [&](const QString &name) {
            const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
            if (control)
                desktop::click(control->center());
            return control.has_value();
        };
        QVERIFY2(desktop::openDesktopWindowFromTheTray(app), qPrintable(app.log()));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), kSheetStepMs));

        // The Coach sheet, from Home's weekly tip.
        QVERIFY2(click(QStringLiteral("All tips")), "no All tips on Home");
        const QString coach = windowNamed(QStringLiteral("^Coach$"));
        QVERIFY2(!coach.isEmpty(), "All tips showed no Coach sheet");
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the Coach sheet"));
        QVERIFY2(click(QStringLiteral("Done")), "no Done on the Coach sheet");
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(coach), kSheetStepMs);

        // History's question before a dictation goes.
        QVERIFY2(click(QStringLiteral("All transcriptions")), "no All transcriptions on Home");
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: History"), kSheetStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::clickShownRow(accessibility, app.pid(), QStringLiteral("meeting notes")),
                                 kSheetStepMs);
        QVERIFY2(click(QStringLiteral("Delete")), "no Delete on the dictation's row");
        const QString question = windowNamed(QStringLiteral("^Delete this dictation\\?$"));
        QVERIFY2(!question.isEmpty(), "Delete asked nothing");
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the question before a dictation is deleted"));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), question});
        key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(question), kSheetStepMs);
        QCOMPARE(app.service().state().data(app.userId()).transcriptions.size(), 1);

        // New AI Employee, from the Agents list of the workspace switcher.
        QVERIFY2(click(QStringLiteral("Workspace")), "no workspace picker");
        QTest::qWait(300);
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(click(QStringLiteral("New agent")), kSheetStepMs);
        const QString sheet = windowNamed(QStringLiteral("^New AI Employee$"));
        QVERIFY2(!sheet.isEmpty(), "New agent showed no New AI Employee sheet");
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("New AI Employee"));
    }
};

VANTORIX_TEST(PageSheetsOnDesktop)
#include "tst_PageSheetsOnDesktop.moc"
