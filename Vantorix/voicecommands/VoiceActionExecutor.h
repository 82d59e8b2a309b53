#pragma once
// Carries out one decision of the intent router and says what happened:
// opening or switching to an application, the system actions, a menu command
// (after bringing another application to the front when the user named one),
// a web request, the agent and the actions panel. It never throws and never
// types; the desktop's blocking calls run off the GUI thread.

#include "voicecommands/AppMenuAction.h"
#include "voicecommands/VoiceActionOutcome.h"
#include "voicecommands/VoiceRouteDecision.h"

#include <QCoroTask>

#include <QObject>
#include <QUrl>
#include <functional>

class Clock;
class OrvelIntentRouter;
class Scheduler;
class ShortcutScripts;
class SystemControl;

class VoiceActionExecutor : public QObject {
    Q_OBJECT
public:
    struct Services {
        OrvelIntentRouter &router;
        SystemControl &system;
        Clock &clock;
        Scheduler &scheduler;
        // Opens the voice agent with a question; empty: not available.
        std::function<void(const QString &)> activateAgent;
        // Carries out a browser task; empty: the request goes to the browser
        // as a page (a named site) or a web search.
        std::function<QCoro::Task<VoiceActionOutcome>(QString goal)> browserTask;
        std::function<bool(const QUrl &)> openUrl;
        // Shows (true) or hides the actions panel; empty: not available.
        std::function<void(bool)> actionsPanel;
        // The frontmost application's menu commands, a fresh read, and a press.
        std::function<QCoro::Task<QList<AppMenuAction>>()> frontmostMenu;
        std::function<void()> clearMenuCache;
        std::function<QCoro::Task<bool>(AppMenuAction)> pressMenu;
        // The screenshot's file time ("2025-03-07 at 14.05.09").
        std::function<QString()> screenshotStamp;
        // The user's shortcut files; none: no shortcut is found.
        ShortcutScripts *shortcuts = nullptr;
        // Opens a page of a web request and answers whether a browser took
        // it (the desktop launcher's own answer, once it is known); empty:
        // openUrl's answer.
        std::function<QCoro::Task<bool>(QUrl)> openPage;
    };

    explicit VoiceActionExecutor(Services services, QObject *parent = nullptr);

    QCoro::Task<VoiceActionOutcome> execute(VoiceRouteDecision decision);

    QCoro::Task<VoiceActionOutcome> openApp(QString name);
    // Runs the user's shortcut of that name (a file of the shortcut folder).
    QCoro::Task<VoiceActionOutcome> runShortcut(QString name);
    QCoro::Task<VoiceActionOutcome> performSystemAction(SystemAction action);

    // The page a web request opens without a browser task: the named site, or
    // a web search for the words.
    static QUrl webRequestUrl(const QString &utterance);
    // Opens that page in the browser and says what happened: opened, or no
    // browser started.
    QCoro::Task<VoiceActionOutcome> openWebRequest(QString goal) const;
    // The screenshot's file in the folder: "Screenshot <stamp>.png", or
    // "Screenshot <stamp> (2).png" … when that exists.
    static QString screenshotFile(const QString &folder, const QString &stamp);

private:
    QCoro::Task<bool> activateRunning(QString name);
    QCoro::Task<void> waitUntilFrontmost(QString name, qint64 timeoutMs);
    QCoro::Task<VoiceActionOutcome> performAppAction(VoiceRouteDecision decision);
    QCoro::Task<VoiceActionOutcome> runBrowserTask(QString goal);
    QCoro::Task<VoiceActionOutcome> pressKeys(SystemAction action);

    Services m_s;
};
