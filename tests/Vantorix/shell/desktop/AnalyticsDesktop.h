// What the analytics page's desktop tests share: the stand-in's words, the
// page opened from the tray, a control clicked by its name.

#pragma once

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "analytics/core/AnalyticsSettings.h"
#include "devservice/DevServiceState.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDebug>
#include <QLocale>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

const QString kAnalyticsEmail = QStringLiteral("dee@example.com");

// Text recognition over the whole window takes seconds a pass on a small
// loaded machine: the wait is for the text, bounded generously.
inline bool analyticsShownWith(const QString &window, const QString &text, int timeoutMs = 45000)
{
    QString shown;
    if (QTest::qWaitFor(
            [&] {
                shown = desktop::joined(desktop::linesShownIn(window));
                return shown.contains(text);
            },
            timeoutMs))
        return true;
    qInfo().noquote() << "Waited for" << text << "in the window; it showed:" << shown;
    return false;
}

// Words on the stand-in: 4,321 today, 100 three days ago.
inline void seedWords(devservice::UserData &data)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    data.transcriptions.prepend(QJsonObject{{"id", "t-old"},
                                            {"text", "words"},
                                            {"word_count", 100},
                                            {"duration", 30.0},
                                            {"active_app", "Notes"},
                                            {"created_at", devservice::DevServiceState::timestamp(now.addDays(-3))}});
    data.transcriptions.prepend(QJsonObject{{"id", "t-today"},
                                            {"text", "words"},
                                            {"word_count", 4321},
                                            {"duration", 30.0},
                                            {"active_app", "Notes"},
                                            {"created_at", devservice::DevServiceState::timestamp(now)}});
}

// The desktop window on its analytics page.
inline bool openAnalyticsPage(desktop::App &app, LinuxAccessibility &accessibility)
{
    if (!desktop::openDesktopWindowFromTheTray(app) || !app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home")))
        return false;
    const std::optional<QRect> link = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Analytics"));
    if (!link)
        return false;
    desktop::click(link->center());
    return app.waitForLog(QStringLiteral("[DesktopWindow] Page: Analytics"), 5000);
}

// A day's bar as screen readers see it: the element of the program's
// windows named `name` whose text tells words, with its description and
// actions.
struct ShownDayBar {
    QString value;
    QString description;
    QStringList actions;
};
inline std::optional<ShownDayBar> dayBarNamed(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    std::optional<ShownDayBar> found;
    desktop::walkProgramTree(
        accessibility, pid,
        [&found, &name](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXTitle")).value_or(QString()) != name)
                return false;
            const QString value = tree.text(node, QStringLiteral("AXValue")).value_or(QString());
            if (!value.contains(QStringLiteral("word")))
                return false;
            found = ShownDayBar{value, tree.text(node, QStringLiteral("AXDescription")).value_or(QString()),
                                tree.actions(node)};
            return true;
        },
        10000);
    return found;
}

inline bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (!control)
        return false;
    desktop::click(control->center());
    return true;
}

} // namespace
