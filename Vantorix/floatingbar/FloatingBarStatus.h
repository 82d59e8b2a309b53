#pragma once
// What the take surfaces need to know besides the dictation view model: the
// confirmation flash, insertions in progress, the released dictation key, the
// pointer over the bar, the island showing the take, a running demonstration,
// the first missing permission, the signed-out state and whether the service
// can be reached.
//
// Published fields change only through the methods below and announce each
// change. setKeyReleased, beginInsertion, endInsertion, flash and showDemo may
// be called from any thread: off the status's thread they re-submit themselves
// to it and return. Everything else is for the status's thread. Delays run on
// the injected Scheduler; time comes from the injected Clock.
//
// Nothing polls: refresh() runs when what it reads changes (the stored
// e-mail, observed here; the permissions and the view model's e-mail, told by
// the owner) and when a take starts, so the status costs nothing at rest.

#include "floatingbar/MissingAccess.h"
#include "floatingbar/NotchGeometry.h"
#include "floatingbar/TakeFlash.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class UserDefaults;

class FloatingBarStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInserting READ isInserting NOTIFY isInsertingChanged)
    Q_PROPERTY(bool isKeyReleased READ isKeyReleased NOTIFY isKeyReleasedChanged)
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY isHoveredChanged)
    Q_PROPERTY(bool isOnNotch READ isOnNotch WRITE setOnNotch NOTIFY isOnNotchChanged)
    Q_PROPERTY(bool isDemoing READ isDemoing NOTIFY isDemoingChanged)
    Q_PROPERTY(bool isSignedOut READ isSignedOut NOTIFY isSignedOutChanged)
    Q_PROPERTY(bool isServiceUnreachable READ isServiceUnreachable NOTIFY isServiceUnreachableChanged)
public:
    // A socket that stays unconnected this long has had its connect time-out
    // and its first reconnect: the service counts as unreachable.
    static constexpr qint64 serviceUnreachableGraceMs = 7000;

    struct Services {
        UserDefaults *defaults = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        // The stored access token; unset: none is ever found (signed out).
        std::function<std::optional<QString>()> loadAccessToken;
        // True while the launch's read of the token still runs (then runs on
        // the context's thread once it is over); false when loadAccessToken
        // answers without waiting. None: never waits.
        std::function<bool(QObject *context, std::function<void()> then)> tokenReadRunning;
        // Unset: the platform has no such permission, so it is never missing.
        std::function<bool()> microphoneAuthorized;
        std::function<bool()> accessibilityTrusted;
        // The camera notch of the screen in use; unset: no notch.
        std::function<std::optional<NotchGeometry>()> currentNotch;
    };

    explicit FloatingBarStatus(Services services, QObject *parent = nullptr);
    ~FloatingBarStatus() override;

    std::optional<TakeFlash> flash() const { return m_flash; }
    bool isInserting() const { return m_isInserting; }
    bool isKeyReleased() const { return m_isKeyReleased; }
    bool isHovered() const { return m_isHovered; }
    bool isOnNotch() const { return m_isOnNotch; }
    bool isDemoing() const { return m_isDemoing; }
    std::optional<MissingAccess> missingAccess() const { return m_missingAccess; }
    bool isSignedOut() const { return m_isSignedOut; }
    bool isServiceUnreachable() const { return m_isServiceUnreachable; }

    bool needsFirstStep() const { return m_isSignedOut || m_missingAccess.has_value(); }
    // The bar yields to the notch island or the screen glow.
    bool barStandsAside() const;

    void setKeyReleased(bool released);
    void setHovered(bool hovered);
    void setOnNotch(bool onNotch);
    void refresh();
    // Forgets the cached sign-in check and refreshes: the session changed.
    void sessionChanged();
    // The dictation socket's connection. Unconnected for
    // serviceUnreachableGraceMs makes the service unreachable; connecting
    // again ends it at once.
    void setServiceConnected(bool connected);
    // Forgets the cached sign-in check (the view model's e-mail changed).
    void clearTokenCheck() { m_tokenCheck.reset(); }
    void beginInsertion();
    void endInsertion();
    void flash(TakeFlash flash);
    void clearFlash();
    void showDemo(double seconds);

    int insertionsInFlight() const { return m_insertionsInFlight; }

Q_SIGNALS:
    void flashChanged();
    void isInsertingChanged();
    void isKeyReleasedChanged();
    void isHoveredChanged();
    void isOnNotchChanged();
    void isDemoingChanged();
    void missingAccessChanged();
    void isSignedOutChanged();
    void isServiceUnreachableChanged();

private:
    struct TokenCheck {
        QString email;
        qint64 atMs = 0; // the monotonic clock: the read's age costs no time-zone lookup
        bool found = false;
    };
    bool offThread() const;
    bool signedIn();
    void setFlashValue(std::optional<TakeFlash> value, bool always);
    void setInserting(bool value);
    void setDemoing(bool value);
    void cancel(Scheduler::TimerId &id);

    Services m_s;
    std::optional<TakeFlash> m_flash;
    bool m_isInserting = false;
    bool m_isKeyReleased = false;
    bool m_isHovered = false;
    bool m_isOnNotch = false;
    bool m_isDemoing = false;
    std::optional<MissingAccess> m_missingAccess;
    bool m_isSignedOut = false;
    // The launch's token read runs: the state stays as it is until it answers.
    bool m_awaitingToken = false;
    bool m_isServiceUnreachable = false;
    Scheduler::TimerId m_unreachableWork = 0;

    std::optional<TokenCheck> m_tokenCheck;
    Scheduler::TimerId m_clearWork = 0;
    Scheduler::TimerId m_demoWork = 0;
    int m_insertionsInFlight = 0;
    Scheduler::TimerId m_insertingFailsafe = 0;
    int m_defaultsObserver = 0;
};
