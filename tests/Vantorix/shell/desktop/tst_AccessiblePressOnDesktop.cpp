// Checkable buttons of the real program answer a screen reader's press as
// they answer a click: the analytics page's 7D / 30D / 90D load their range
// from the service, and a design tile of Settings › General stores its design.

#include "AnalyticsDesktop.h"

#include "floatingbar/FloatingBarSettings.h"

class AccessiblePressOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rangeButtonsLoadTheirRange()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        seedWords(state.data(state.userForEmail(kAnalyticsEmail).id));
        QVERIFY2(app.startAsHostedService(), qPrintable(app.log()));
        QVERIFY2(openAnalyticsPage(app, accessibility), qPrintable(app.log()));
        // How often the service was asked for that many days (the home
        // page's card asks for 7 days of its own).
        const auto asked = [&](int days) {
            int count = 0;
            for (const auto &request : state.requestsTo("GET", "/vantorix/analytics/daily"))
                count += request.path.contains(QStringLiteral("days=%1").arg(days)) ? 1 : 0;
            return count;
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(30) > 0, 15000); // the page's first range
        for (int days : {7, 90}) {
            const int before = asked(days);
            QVERIFY2(desktop::pressControl(accessibility, app.pid(), QStringLiteral("%1D").arg(days)),
                     qPrintable(QStringLiteral("%1D has no press").arg(days)));
            QTRY_VERIFY2_WITH_TIMEOUT(asked(days) > before, qPrintable(QStringLiteral("%1 days never asked").arg(days)),
                                      15000);
        }
        app.stop();
    }

    void designTileStoresItsDesign()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QVERIFY2(desktop::openSettingsFromTheTray(app), qPrintable(app.log()));
        const std::optional<QRect> general = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("General"));
        QVERIFY2(general, "the General pane's row is not in the accessibility tree");
        desktop::click(general->center());
        const auto stored = [] {
            const std::unique_ptr<UserDefaults> file = desktop::programSettings();
            return settings::read(*file, floatingbarsettings::kPlacement);
        };
        QVERIFY(stored() != QStringLiteral("glow"));
        QVERIFY2(desktop::pressControl(accessibility, app.pid(), QStringLiteral("Glow design")), "no press");
        QTRY_COMPARE_WITH_TIMEOUT(stored(), QStringLiteral("glow"), 15000);
        app.stop();
    }
};

VANTORIX_TEST(AccessiblePressOnDesktop)
#include "tst_AccessiblePressOnDesktop.moc"
