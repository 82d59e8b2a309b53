// The analytics page in the real program on a private desktop, against the
// stand-in as the hosted service: a click on the chart marks a day, whose
// summary stays in the header after the pointer leaves; the time card, still
// building, asks once more 8 s later; its Day view steps back to yesterday's
// recorded hours and its Stats view shows the applications. With the stand-in
// as the local server the page shows this computer's own counters, without
// applications or time card, and asks the service for none.

#include "AnalyticsDesktop.h"

class AnalyticsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chartAndTimeCard()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        devservice::UserData &data = state.data(state.userForEmail(kAnalyticsEmail).id);
        seedWords(data);
        data.timeSettings.insert(QStringLiteral("enabled"), true);
        // Yesterday 09:00 to 10:30 in a ledger; the first range and day answers say "building".
        const QDate yesterday = QDate::currentDate().addDays(-1);
        const qint64 nine = QDateTime(yesterday, QTime(9, 0)).toMSecsSinceEpoch();
        data.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        data.timeSessions << QJsonObject{
            {"app", "Ledger"}, {"title", "Q4 report"}, {"s_ms", nine}, {"e_ms", nine + 90 * 60 * 1000}};
        data.timeBuildingAnswers = 2;
        QVERIFY2(app.startAsHostedService(), qPrintable(app.log()));
        // The Home page's week: today's bar is an element of its own for
        // screen readers, and its press opens Analytics.
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home")), qPrintable(app.log()));
        const QString weekday = QLocale().dayName(QDate::currentDate().dayOfWeek(), QLocale::LongFormat);
        const std::optional<ShownDayBar> homeBar = dayBarNamed(accessibility, app.pid(), weekday);
        QVERIFY2(homeBar, qPrintable(QStringLiteral("no bar of %1 on the Home page").arg(weekday)));
        QCOMPARE(homeBar->value, QStringLiteral("4,321 words"));
        QCOMPARE(homeBar->description, QStringLiteral("Opens Analytics on this day"));
        QVERIFY2(desktop::pressControl(accessibility, app.pid(), weekday), qPrintable(app.log().right(2000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Analytics"), 5000),
                 qPrintable(app.log().right(2000)));
        const QString window = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
        QVERIFY2(analyticsShownWith(window, QStringLiteral("4,321 words")), qPrintable(app.log()));
        // The chart's bars, one element a day, today's the best.
        const QString spokenToday = QLocale().toString(QDate::currentDate(), QStringLiteral("dddd, MMMM d"));
        const std::optional<ShownDayBar> chartBar = dayBarNamed(accessibility, app.pid(), spokenToday);
        QVERIFY2(chartBar, qPrintable(QStringLiteral("no bar of %1 in the chart").arg(spokenToday)));
        QCOMPARE(chartBar->value, QStringLiteral("4,321 words, best day"));
        const QString spokenBefore = QLocale().toString(QDate::currentDate().addDays(-3),
                                                        QStringLiteral("dddd, MMMM d"));
        const std::optional<ShownDayBar> before = dayBarNamed(accessibility, app.pid(), spokenBefore);
        QVERIFY(before);
        QCOMPARE(before->value, QStringLiteral("100 words"));
        // The service's figures: no ", this computer" in the captions; the applications' list.
        QVERIFY2(analyticsShownWith(window, QStringLiteral("Where you dictated")), qPrintable(app.log()));
        QVERIFY(!desktop::joined(desktop::linesShownIn(window)).contains(QStringLiteral("this computer")));

        // The day three days back: a click marks it, and its summary stays once the pointer leaves.
        const std::optional<QRect> chart = desktop::controlNamed(accessibility, app.pid(),
                                                                 QStringLiteral("Words a day"));
        QVERIFY(chart);
        const double slot = chart->width() / 30.0;
        desktop::click(QPoint(chart->left() + int(26.5 * slot), chart->center().y()));
        QVERIFY2(analyticsShownWith(window, QStringLiteral("100 words")), qPrintable(app.log()));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")});
        QTest::qWait(500);
        QVERIFY(desktop::joined(desktop::linesShownIn(window)).contains(QStringLiteral("100 words")));

        // Still building: one more range and day 8 s later, then none.
        auto rangeAsks = [&] { return state.requestsTo("GET", "/vantorix/time/range").size(); };
        QTRY_COMPARE_WITH_TIMEOUT(rangeAsks(), 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(state.requestsTo("GET", "/vantorix/time/day").size() >= 2, 15000);
        QTest::qWait(9000);
        QCOMPARE(rangeAsks(), 2);

        // The time card is the page's last card: the wheel brings it into view.
        const QRect area = desktop::windowGeometry(window);
        for (int i = 0; i < 15; ++i)
            desktop::click(area.center(), 5);
        QVERIFY2(clickControl(app, accessibility, QStringLiteral("Day")), qPrintable(app.log()));
        QVERIFY(analyticsShownWith(window, QStringLiteral("Nothing recorded on this day.")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Previous day")));
        const QString day = yesterday.toString(QStringLiteral("yyyy-MM-dd"));
        QTRY_VERIFY_WITH_TIMEOUT(
            state.requestsTo("GET", "/vantorix/time/day").last().path.contains(QStringLiteral("day=") + day), 15000);
        // Yesterday's hour and a half; "Today" comes back.
        QVERIFY2(analyticsShownWith(window, QStringLiteral("1h 30m")), qPrintable(app.log()));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Today")));
        // The grid starts at 09:00: the block fills its first hour row, and its tooltip names it.
        for (int i = 0; i < 15; ++i)
            desktop::click(area.center(), 5);
        const std::optional<QRect> timeline = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Day timeline"));
        QVERIFY(timeline);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(timeline->left() + 80),
                      QString::number(timeline->top() + 20)});
        const QString tip = QStringLiteral("09:00\u201310:30 \u00B7 Ledger \u2014 Q4 report");
        auto tooltipShown = [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid())) {
                const QString text = desktop::joined(desktop::linesShownIn(w));
                if (text.contains(QStringLiteral("Ledger")) && text.contains(QStringLiteral("Q4 report"))
                    && text.contains(QStringLiteral("10:30")))
                    return true;
            }
            return false;
        };
        QVERIFY2(QTest::qWaitFor(tooltipShown, 10000), qPrintable(tip));

        QVERIFY(clickControl(app, accessibility, QStringLiteral("Stats")));
        QVERIFY(analyticsShownWith(window, QStringLiteral("Minutes")));
        // Its list of applications ends the page (the settings panel is closed): the wheel shows it.
        for (int i = 0; i < 15; ++i)
            desktop::click(area.center(), 5);
        QVERIFY(analyticsShownWith(window, QStringLiteral("Ledger")));
        app.stop();
    }

    // The stand-in as the local server: this computer's day counters, ", this
    // computer" in the captions, no applications, no time card, and no
    // analytics asked of the server.
    void localServerShowsThisComputer()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        devservice::UserData &data = state.data(state.userForEmail(kAnalyticsEmail).id);
        seedWords(data);
        data.timeSettings.insert(QStringLiteral("enabled"), true);
        // This computer's counters: 2,468 words today.
        const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
        UserDefaults &d = *settingsFile;
        settings::write(d, analyticssettings::dailyProductivityWords,
                        QVariantMap{{QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 2468}});
        settings::write(d, analyticssettings::totalWordsTranscribed, qint64(2468));
        d.synchronize();
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(openAnalyticsPage(app, accessibility), qPrintable(app.log()));
        const QString window = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
        QVERIFY2(analyticsShownWith(window, QStringLiteral("2,468 words")), qPrintable(app.log()));
        QVERIFY2(analyticsShownWith(window, QStringLiteral("this computer")), qPrintable(app.log()));
        // The time card's views and switch are not there, at the page's end either.
        const QRect area = desktop::windowGeometry(window);
        for (int i = 0; i < 15; ++i)
            desktop::click(area.center(), 5);
        QVERIFY(!desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Record which apps I use")));
        QVERIFY(!desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Summary")));
        const QString shown = desktop::joined(desktop::linesShownIn(window));
        QVERIFY2(!shown.contains(QStringLiteral("Where you dictated")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("4,321")), qPrintable(shown));
        // Refresh reads the counters again; the server is asked for no analytics.
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Refresh")));
        QTest::qWait(1000);
        for (const char *path : {"/vantorix/analytics/daily", "/vantorix/time/range", "/vantorix/time/day"})
            QVERIFY2(state.requestsTo("GET", QString::fromLatin1(path)).isEmpty(), path);
        app.stop();
    }
};

VANTORIX_TEST(AnalyticsOnDesktop)
#include "tst_AnalyticsOnDesktop.moc"
