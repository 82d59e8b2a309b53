#pragma once
// Hands-free command mode, as far as the shell drives it: entering it (or
// saying why not), leaving it with a reason, and whether it is on (also as a
// process-wide flag). Its collaborators come in as functions; an empty one is
// "not available": without an intent router routing is unavailable, so the
// mode cannot be entered and says so.

#include "foundation/ToastType.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class CommandModeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
public:
    struct Services {
        // The intent router can classify utterances.
        std::function<bool()> isRoutingAvailable;
        // Agent mode is active in this process.
        std::function<bool()> isAgentEngaged;
        std::function<void(bool on)> setStatusItemBadge;
        std::function<void(const QString &message, ToastType type, double seconds)> showToast;
        std::function<bool()> isRecording;
        std::function<void()> cancelRecording;
        // The listening cycle of an active mode (starting takes, ending utterances).
        std::function<void()> beginListening;
        std::function<void()> stopListening;
    };

    explicit CommandModeController(Services services, QObject *parent = nullptr);
    ~CommandModeController() override;

    // The dictation view model (weak; set by the shell at launch).
    QPointer<QObject> viewModel;

    bool isActive() const { return m_active; }

    void start();
    void stop(const QString &reason);

    // What start() says when voice commands are off or have no key: where
    // the user turns them on and gives the key.
    static QString commandModeNeedsSetupMessage();

Q_SIGNALS:
    void isActiveChanged(bool active);

private:
    void setActive(bool active);
    void toast(const QString &message, ToastType type, double seconds);

    Services m_s;
    bool m_active = false;
};
