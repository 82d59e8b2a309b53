#pragma once
// Decides when a downloaded, verified update may be installed: never while the
// user dictates or is otherwise busy. The update engine hands over the closure
// that installs it (holdInstall); the delegate runs it only after two idle
// answers three seconds apart, asking again every 15 seconds while the user is
// busy. After six hours of waiting only an active recording holds it back.
//
// Main thread only; the checks run on the injected Scheduler at the Clock's time.

#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class UpdaterDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBusyRecheckMs = 15000;
    static constexpr qint64 kIdleConfirmMs = 3000;
    static constexpr double kRelaxAfterSeconds = 21600;

    UpdaterDelegate(Clock &clock, Scheduler &scheduler, QObject *parent = nullptr);
    ~UpdaterDelegate() override;

    // Installed by the application delegate at launch; false until then.
    std::function<bool()> isBusy = [] { return false; };
    std::function<bool()> isRecording = [] { return false; };

    // The feed address: the "SUFeedURL" value when it is an acceptable address
    // (https, or http to this machine), else the built-in feed. A string that
    // is not acceptable is logged (verbose) before falling back.
    static QUrl productionFeedURL(const QVariant &infoValue, const QUrl &builtIn);
    // Whether an address may serve updates: https anywhere, http only to loopback.
    static bool isAcceptableUpdateURL(const QUrl &url);

    bool shouldRelaunchApplication() const { return true; }

    // Keeps the install closure (replacing one held before) and checks at once.
    bool holdInstall(std::function<void()> install);
    void checkIdle(const QDateTime &now);

    bool hasPendingInstall() const { return bool(m_pendingInstall); }
    bool hasIdleCheckScheduled() const { return m_idleTimer != 0; }
    std::optional<QDateTime> waitingSince() const { return m_waitingSince; }
    // The timers of the updates (the idle checks, the downloads' deadlines).
    Scheduler &scheduler() const { return m_scheduler; }

private:
    void scheduleCheck(qint64 afterMs);

    Clock &m_clock;
    Scheduler &m_scheduler;
    std::function<void()> m_pendingInstall;
    Scheduler::TimerId m_idleTimer = 0;
    bool m_sawIdle = false;
    bool m_saidWaiting = false;
    std::optional<QDateTime> m_waitingSince;
};
