// The analytics page's list of applications as a screen reader meets it:
// each row, and the name a user tabs to, is named by the application, its
// words and its share; a share under one percent is said in words.

#include "FakeAnalyticsClient.h"

#include "analytics/AnalyticsPageModel.h"
#include "analytics/views/AnalyticsPage.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

namespace {

QString spokenName(QObject *object)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

class AnalyticsAppRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRowSaysItsApplicationAndWords()
    {
        FakeAnalyticsClient client;
        QList<DailyProductivityPoint> days;
        for (int i = 0; i < 30; ++i)
            days << DailyProductivityPoint{QDateTime(QDate(2026, 12, 1).addDays(i), QTime(0, 0), Qt::UTC), 40, 60};
        client.points.insert(30, days);
        client.apps = {{QStringLiteral("Text Editor"), 997, 5}, {std::nullopt, 3, 1}, {QStringLiteral("Notes"), 1, 1}};
        ManualClock clock;
        AnalyticsPageModel model(AnalyticsPageModel::Services{client, clock, clock, {}, {}, {}, {}});
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        AnalyticsPage::Actions actions;
        actions.openApp = [](const QString &) {};
        AnalyticsPage page(model, {}, nullptr, {}, actions);
        page.resize(900, 1400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        const QStringList expected{QStringLiteral("Text Editor, 997 words, 100% of your words"),
                                   QStringLiteral("Unknown app, 3 words, less than 1% of your words"),
                                   QStringLiteral("Notes, 1 word, less than 1% of your words")};
        const QStringList applications{QStringLiteral("Text Editor"), QStringLiteral("Unknown app"),
                                       QStringLiteral("Notes")};
        QStringList buttons;
        QStringList rows;
        const bool shown = QTest::qWaitFor([&] {
            buttons.clear();
            rows.clear();
            for (QPushButton *button : page.findChildren<QPushButton *>())
                if (button->isVisible() && applications.contains(button->text())) {
                    buttons << spokenName(button);
                    rows << spokenName(button->parentWidget());
                }
            return buttons.size() == applications.size();
        });
        QVERIFY2(shown, qPrintable(QStringLiteral("the page never showed the three applications' rows")));
        QCOMPARE(buttons, expected);
        QCOMPARE(rows, expected);
    }
};

VANTORIX_TEST(AnalyticsAppRowsTest)

#include "tst_AnalyticsAppRows.moc"
