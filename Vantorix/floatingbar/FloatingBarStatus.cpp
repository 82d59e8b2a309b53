#include "floatingbar/FloatingBarStatus.h"

#include "foundation/FoundationSettings.h"

#include "floatingbar/FloatingBarPlacement.h"
#include "floatingbar/FloatingBarSettings.h"

#include "platform/UserDefaults.h"

#include <QPointer>
#include <QThread>

namespace {
constexpr qint64 kInsertionFailsafeMs = 10000;
constexpr qint64 kTypedFlashMs = 700;
constexpr qint64 kLimitFlashMs = 7000;
constexpr qint64 kTokenCheckMaxAgeMs = 60000;
} // namespace

FloatingBarStatus::FloatingBarStatus(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    Q_ASSERT(m_s.defaults && m_s.clock && m_s.scheduler);
    // A sign-in or sign-out stores or removes the e-mail: the bar follows at
    // once instead of at a periodic refresh. The observer runs on the thread
    // that wrote, which may be another.
    QPointer<FloatingBarStatus> self(this);
    m_defaultsObserver = m_s.defaults->addObserver([self](const QString &key) {
        if (key != foundationsettings::kConnectedUserEmail.name || !self)
            return;
        if (!self->offThread()) {
            self->sessionChanged();
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->sessionChanged();
            },
            Qt::QueuedConnection);
    });
}

FloatingBarStatus::~FloatingBarStatus()
{
    m_s.defaults->removeObserver(m_defaultsObserver);
    cancel(m_clearWork);
    cancel(m_demoWork);
    cancel(m_insertingFailsafe);
    cancel(m_unreachableWork);
}

bool FloatingBarStatus::offThread() const
{
    return QThread::currentThread() != thread();
}

void FloatingBarStatus::cancel(Scheduler::TimerId &id)
{
    if (id)
        m_s.scheduler->cancel(id);
    id = 0;
}

void FloatingBarStatus::setKeyReleased(bool released)
{
    if (offThread()) {
        QMetaObject::invokeMethod(
            this, [this, released] { setKeyReleased(released); }, Qt::QueuedConnection);
        return;
    }
    if (m_isKeyReleased == released)
        return;
    m_isKeyReleased = released;
    Q_EMIT isKeyReleasedChanged();
}

void FloatingBarStatus::setHovered(bool hovered)
{
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    Q_EMIT isHoveredChanged();
}

void FloatingBarStatus::setOnNotch(bool onNotch)
{
    if (m_isOnNotch == onNotch)
        return;
    m_isOnNotch = onNotch;
    Q_EMIT isOnNotchChanged();
}

bool FloatingBarStatus::barStandsAside() const
{
    const FloatingBarPlacement placement = floatingbarplacement::current(*m_s.defaults);
    if (m_flash == TakeFlash::LimitReached) {
        if (placement == FloatingBarPlacement::Glow)
            return false;
        if (m_isOnNotch)
            return true;
    } else if (m_isOnNotch) {
        return true;
    }
    switch (placement) {
    case FloatingBarPlacement::Notch:
        return m_s.currentNotch && m_s.currentNotch().has_value();
    case FloatingBarPlacement::Bottom:
        return false;
    case FloatingBarPlacement::Glow:
        return true;
    }
    return false;
}

bool FloatingBarStatus::signedIn()
{
    const std::optional<QString> email = m_s.defaults->string(foundationsettings::kConnectedUserEmail.name);
    if (!email || email->isEmpty()) {
        m_tokenCheck.reset();
        return false;
    }
    const qint64 nowMs = m_s.clock->monotonicMs();
    if (m_tokenCheck && m_tokenCheck->email == *email && nowMs - m_tokenCheck->atMs < kTokenCheckMaxAgeMs
        && nowMs >= m_tokenCheck->atMs)
        return m_tokenCheck->found;
    // The keyring's first answer is not waited for on the GUI thread: the
    // state shown stays until it comes, then is read again.
    if (m_awaitingToken)
        return !m_isSignedOut;
    if (m_s.tokenReadRunning) {
        QPointer<FloatingBarStatus> self(this);
        if (m_s.tokenReadRunning(this, [self] {
                if (!self)
                    return;
                self->m_awaitingToken = false;
                self->sessionChanged();
            })) {
            m_awaitingToken = true;
            return !m_isSignedOut;
        }
    }
    std::optional<QString> token;
    if (m_s.loadAccessToken)
        token = m_s.loadAccessToken();
    const bool found = token && !token->isEmpty();
    m_tokenCheck = TokenCheck{*email, nowMs, found};
    return found;
}

void FloatingBarStatus::refresh()
{
    std::optional<MissingAccess> missing;
    if (m_s.microphoneAuthorized && !m_s.microphoneAuthorized())
        missing = MissingAccess::Microphone;
    else if (m_s.accessibilityTrusted && !m_s.accessibilityTrusted())
        missing = MissingAccess::Accessibility;
    if (missing != m_missingAccess) {
        m_missingAccess = missing;
        Q_EMIT missingAccessChanged();
    }
    const bool signedOut = !signedIn();
    if (signedOut != m_isSignedOut) {
        m_isSignedOut = signedOut;
        Q_EMIT isSignedOutChanged();
    }
}

void FloatingBarStatus::sessionChanged()
{
    m_tokenCheck.reset();
    refresh();
}

void FloatingBarStatus::setServiceConnected(bool connected)
{
    if (connected) {
        cancel(m_unreachableWork);
        if (m_isServiceUnreachable) {
            m_isServiceUnreachable = false;
            Q_EMIT isServiceUnreachableChanged();
        }
        return;
    }
    if (m_isServiceUnreachable || m_unreachableWork)
        return;
    QPointer<FloatingBarStatus> self(this);
    m_unreachableWork = m_s.scheduler->schedule(serviceUnreachableGraceMs, this, [self] {
        if (!self)
            return;
        self->m_unreachableWork = 0;
        self->m_isServiceUnreachable = true;
        Q_EMIT self->isServiceUnreachableChanged();
    });
}

void FloatingBarStatus::setInserting(bool value)
{
    if (m_isInserting == value)
        return;
    m_isInserting = value;
    Q_EMIT isInsertingChanged();
}

void FloatingBarStatus::beginInsertion()
{
    if (offThread()) {
        QMetaObject::invokeMethod(
            this, [this] { beginInsertion(); }, Qt::QueuedConnection);
        return;
    }
    m_insertionsInFlight += 1;
    setInserting(true);
    cancel(m_insertingFailsafe);
    QPointer<FloatingBarStatus> self(this);
    m_insertingFailsafe = m_s.scheduler->schedule(kInsertionFailsafeMs, this, [self] {
        if (!self)
            return;
        self->m_insertingFailsafe = 0;
        self->m_insertionsInFlight = 0;
        self->setInserting(false);
    });
}

void FloatingBarStatus::endInsertion()
{
    if (offThread()) {
        QMetaObject::invokeMethod(
            this, [this] { endInsertion(); }, Qt::QueuedConnection);
        return;
    }
    m_insertionsInFlight = std::max(0, m_insertionsInFlight - 1);
    if (m_insertionsInFlight > 0)
        return;
    cancel(m_insertingFailsafe);
    setInserting(false);
}

void FloatingBarStatus::setFlashValue(std::optional<TakeFlash> value, bool always)
{
    if (!always && m_flash == value)
        return;
    m_flash = value;
    Q_EMIT flashChanged();
}

void FloatingBarStatus::flash(TakeFlash value)
{
    if (offThread()) {
        QMetaObject::invokeMethod(
            this, [this, value] { flash(value); }, Qt::QueuedConnection);
        return;
    }
    cancel(m_clearWork);
    setFlashValue(value, true);
    QPointer<FloatingBarStatus> self(this);
    m_clearWork = m_s.scheduler->schedule(value == TakeFlash::Typed ? kTypedFlashMs : kLimitFlashMs, this, [self] {
        if (!self)
            return;
        self->m_clearWork = 0;
        self->setFlashValue(std::nullopt, true);
    });
}

void FloatingBarStatus::clearFlash()
{
    cancel(m_clearWork);
    setFlashValue(std::nullopt, false);
}

void FloatingBarStatus::setDemoing(bool value)
{
    if (m_isDemoing == value)
        return;
    m_isDemoing = value;
    Q_EMIT isDemoingChanged();
}

void FloatingBarStatus::showDemo(double seconds)
{
    if (offThread()) {
        QMetaObject::invokeMethod(
            this, [this, seconds] { showDemo(seconds); }, Qt::QueuedConnection);
        return;
    }
    cancel(m_demoWork);
    setDemoing(true);
    QPointer<FloatingBarStatus> self(this);
    m_demoWork = m_s.scheduler->schedule(qint64(seconds * 1000.0), this, [self] {
        if (!self)
            return;
        self->m_demoWork = 0;
        self->setDemoing(false);
    });
}

#include "moc_FloatingBarStatus.cpp"
