#pragma once
// Sends a spoken prompt to another AI application: opens a new chat in its
// desktop application (the handler of its URL scheme) or on the web with the
// prompt in the link, waits until the handler's focused field shows the
// prompt, and presses Return there, only while that application is still in
// front. When it cannot get that far, the prompt goes to the clipboard and
// the user is told to paste it.

#include "voicecommands/core/AIAppVoiceTrigger.h"

#include "platform/desktop/Accessibility.h"

#include <QCoroTask>

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class Accessibility;
class Clock;
class Scheduler;
class SystemControl;

class AIAppLauncher : public QObject {
    Q_OBJECT
public:
    struct Services {
        SystemControl &system;
        Accessibility &accessibility;
        Clock &clock;
        Scheduler &scheduler;
        std::function<bool(const QUrl &)> openUrl;
        // Puts the prompt on the clipboard as the program's own text.
        std::function<void(const QString &)> copyPrompt;
    };
    struct Outcome {
        bool sent = false;
        QString message;
    };

    explicit AIAppLauncher(Services services, QObject *parent = nullptr);

    QCoro::Task<Outcome> send(QString prompt, AIAppVoiceTrigger::Target target);

    static constexpr qint64 kComposerDeadlineMs = 15000;
    static constexpr qint64 kPollMs = 150;
    static constexpr qint64 kSettleMs = 250;

private:
    struct Baseline {
        ElementRef element;
        QString text;
    };
    struct Handler {
        QString name;
        // The desktop id the handler's windows report (the entry's file name
        // without ".desktop", lower case).
        QString desktopId;
    };
    QCoro::Task<std::optional<Baseline>> focusedSnapshot(QString desktopId);
    QCoro::Task<bool> waitForComposerAndSubmit(QString prompt, QString desktopId, std::optional<Baseline> baseline);

    Services m_s;
};
