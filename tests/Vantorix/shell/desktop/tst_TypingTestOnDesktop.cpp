// The analytics page's typing test in the real program on a private desktop:
// 30 s of typing saves the speed to the account and the page reads it anew.

#include "AnalyticsDesktop.h"

class TypingTestOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingTestSavesTheSpeed()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        seedWords(state.data(state.userForEmail(kAnalyticsEmail).id));
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::remove(*written, analyticssettings::testedTypingWPM);
        // Some words on this computer, so the page shows its cards rather than its empty state.
        settings::write(*written, analyticssettings::dailyProductivityWords,
                        QVariantMap{{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 2468}});
        settings::write(*written, analyticssettings::totalWordsTranscribed, qint64(2468));
        written->synchronize();
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(openAnalyticsPage(app, accessibility), qPrintable(app.log()));
        const QString window = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
        QVERIFY2(analyticsShownWith(window, QStringLiteral("Estimated at 40 wpm")), qPrintable(app.log()));

        QVERIFY2(clickControl(app, accessibility, QStringLiteral("Test your speed")), qPrintable(app.log()));
        QVERIFY(analyticsShownWith(window, QStringLiteral("30s")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Typing test")));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                      QStringLiteral("writing clearly and concisely")});
        // 4 words in 30 s: 8 words a minute, sent to the account once the time is up.
        const QString path = QStringLiteral("/vantorix/user/me");
        QTRY_VERIFY_WITH_TIMEOUT(!state.requestsTo("PUT", path).isEmpty(), 40000);
        QCOMPARE(QJsonDocument::fromJson(state.requestsTo("PUT", path).last().body).object(),
                 (QJsonObject{{"tested_typing_wpm", 8}}));
        QVERIFY2(analyticsShownWith(window, QStringLiteral("Saved to your account and this computer.")),
                 qPrintable(app.log()));
        // The page read the new speed.
        QVERIFY(analyticsShownWith(window, QStringLiteral("You type 8 wpm")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Close test")));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Test again")));
        app.stop();
    }
};

VANTORIX_TEST(TypingTestOnDesktop)
#include "tst_TypingTestOnDesktop.moc"
