// The analytics page's application list in the real program on a private
// desktop, against the stand-in as the hosted service: a click on an
// application opens the History page filtered to it (its dictations shown,
// another application's not), and the page's "Home" leads back to Home.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

QJsonObject dictation(const QString &id, const QString &text, const QString &application, int minutesAgo)
{
    return QJsonObject{
        {"id", id},
        {"result", text},
        {"text", text},
        {"status", "completed"},
        {"word_count", int(text.split(QLatin1Char(' ')).size())},
        {"duration", 3.0},
        {"active_app", application},
        {"platform", "linux"},
        {"created_at", QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs)}};
}

void seedTwoApplications(devservice::UserData &data)
{
    data.transcriptions = {dictation(QStringLiteral("t-notes"), QStringLiteral("remember to water the plants"),
                                     QStringLiteral("Notes"), 1),
                           dictation(QStringLiteral("t-terminal"), QStringLiteral("list the files in the build folder"),
                                     QStringLiteral("Terminal"), 2)};
}

bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

} // namespace

class AnalyticsAppsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anApplicationOpensItsHistory()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        seedTwoApplications(state.data(state.userForEmail(QStringLiteral("dee@example.com")).id));
        QVERIFY2(app.startAsHostedService(), qPrintable(app.log()));
        QVERIFY2(desktop::openDesktopWindowFromTheTray(app), qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home")), qPrintable(app.log()));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Analytics")));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Analytics"), 5000), qPrintable(app.log()));

        // The page's Home leads home; from there, Analytics again.
        const qsizetype homes = app.log().count(QStringLiteral("[DesktopWindow] Page: Home"));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Back to Home")));
        QVERIFY2(QTest::qWaitFor([&] { return app.log().count(QStringLiteral("[DesktopWindow] Page: Home")) > homes; },
                                 5000),
                 qPrintable(app.log()));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Analytics")));
        QVERIFY2(QTest::qWaitFor(
                     [&] { return app.log().count(QStringLiteral("[DesktopWindow] Page: Analytics")) >= 2; }, 5000),
                 qPrintable(app.log()));

        // The row's name button, named as a screen reader says the row:
        // "Notes, 5 words, 42% of your words".
        const QRegularExpression notesRow(QStringLiteral("^Notes, "));
        std::optional<QRect> notes;
        desktop::walkProgramTree(
            accessibility, app.pid(),
            [&](AccessibleTree &tree, const NodeRef &node) {
                if (tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXButton")
                    && notesRow.match(tree.text(node, QStringLiteral("AXTitle")).value_or(QString())).hasMatch())
                    if (const std::optional<QRectF> frame = tree.frame(node); frame && !frame->isEmpty())
                        notes = frame->toRect();
                return notes.has_value();
            },
            10000);
        QVERIFY2(notes, "the list shows no Notes row");
        desktop::click(notes->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[AnalyticsPage] History of Notes"), 5000), qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: History"), 5000), qPrintable(app.log()));
        // What the page draws: the Notes dictation, not the Terminal one.
        const QString window = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
        QString drawn;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         drawn = desktop::joined(desktop::linesShownIn(window));
                         return drawn.contains(QStringLiteral("water the plants"));
                     },
                     10000),
                 qPrintable(drawn));
        QVERIFY2(!drawn.contains(QStringLiteral("build folder")), qPrintable(drawn));

        app.stop();
    }
};

VANTORIX_TEST(AnalyticsAppsOnDesktop)
#include "tst_AnalyticsAppsOnDesktop.moc"
