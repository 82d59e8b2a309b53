#include "floatingbar/FocusRestoration.h"

FocusRestoration::FocusRestoration(QString id, Probe probe, Inputs &inputs, Clock &clock, Scheduler &scheduler,
                                   QObject *parent)
    : QObject(parent), m_id(std::move(id)), m_probe(std::move(probe)), m_inputs(inputs), m_clock(clock),
      m_scheduler(scheduler)
{}

FocusRestoration::~FocusRestoration()
{
    if (m_watchdog)
        m_scheduler.cancel(m_watchdog);
}

void FocusRestoration::focusChanged(bool focused)
{
    if (focused) {
        m_restoreCount = 0;
        m_inputs.lastFocusedId = m_id;
    } else {
        scheduleAttempt(kLostFocusDelayMs);
    }
}

void FocusRestoration::windowActivationChanged(bool active)
{
    if (active && !m_wasActive)
        scheduleAttempt(kActivatedDelayMs);
    m_wasActive = active;
}

void FocusRestoration::appeared()
{
    if (m_watchdog)
        m_scheduler.cancel(m_watchdog);
    m_wasActive = m_probe.windowIsActive && m_probe.windowIsActive();
    scheduleWatchdog();
}

void FocusRestoration::scheduleWatchdog()
{
    m_watchdog = m_scheduler.schedule(kWatchdogMs, this, [this] {
        m_watchdog = 0;
        attemptRestore();
        scheduleWatchdog();
    });
}

void FocusRestoration::disappeared()
{
    if (m_watchdog)
        m_scheduler.cancel(m_watchdog);
    m_watchdog = 0;
    if (m_inputs.lastFocusedId == m_id)
        m_inputs.lastFocusedId.reset();
}

void FocusRestoration::scheduleAttempt(qint64 ms)
{
    m_scheduler.schedule(ms, this, [this] { attemptRestore(); });
}

bool FocusRestoration::windowHasTextFocus() const
{
    return m_probe.hasWindow() && m_probe.windowFocus() == Responder::TextInput;
}

bool FocusRestoration::isActiveWithoutTextFocus() const
{
    if (!m_probe.hasWindow() || !m_probe.windowIsActive())
        return false;
    const Responder focus = m_probe.windowFocus();
    return focus != Responder::TextInput && focus != Responder::Popup;
}

void FocusRestoration::attemptRestore()
{
    if (lastFocusedId() != m_id)
        return;
    if (windowHasTextFocus() || !isActiveWithoutTextFocus())
        return;
    if (!allowRestore())
        return;
    restoreFocus(2);
}

bool FocusRestoration::allowRestore()
{
    const qint64 now = m_clock.monotonicMs();
    if (!m_burstStartedAt || now - *m_burstStartedAt > kBurstMs) {
        m_burstStartedAt = now;
        m_restoreCount = 0;
    }
    const int c = m_restoreCount;
    if (c <= 2)
        m_restoreCount = c + 1;
    return c < kBurstLimit;
}

void FocusRestoration::restoreFocus(int retries)
{
    if (m_probe.isFocused()) {
        // The flag claims focus the window does not show: set it again.
        m_probe.setFocused(false);
        m_scheduler.schedule(0, this, [this] { m_probe.setFocused(true); });
    } else {
        m_probe.setFocused(true);
    }
    if (retries >= 1)
        m_scheduler.schedule(kFollowUpMs, this, [this, retries] { followUp(retries); });
}

void FocusRestoration::followUp(int retries)
{
    if (windowHasTextFocus() || lastFocusedId() != m_id || !isActiveWithoutTextFocus())
        return;
    restoreFocus(retries - 1);
}

#include "moc_FocusRestoration.cpp"
