#include "floatingbar/SpringFrameAnimator.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

SpringFrameAnimator::SpringFrameAnimator(std::weak_ptr<FloatingPanel> window, const QRectF &to, QPointF velocity,
                                         std::function<void()> onFinish, Clock &clock, Scheduler *scheduler,
                                         QObject *parent)
    : QObject(parent), m_window(std::move(window)), m_to(to), m_onFinish(std::move(onFinish)), m_clock(clock),
      m_scheduler(scheduler)
{
    if (auto w = m_window.lock())
        m_from = w->frame();
    m_positionX = m_from.x();
    m_positionY = m_from.y();
    m_velocityX = velocity.x();
    m_velocityY = velocity.y();
}

SpringFrameAnimator::~SpringFrameAnimator()
{
    stop();
}

double SpringFrameAnimator::now() const
{
    return double(m_clock.monotonicMs()) / 1000.0;
}

void SpringFrameAnimator::start()
{
    if (!m_scheduler) {
        // No display refresh to follow: the window jumps there on the next turn.
        QPointer<SpringFrameAnimator> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->finish();
        });
        return;
    }
    m_running = true;
    m_startTime = m_lastTickTime = now();
    scheduleFrame();
}

void SpringFrameAnimator::scheduleFrame()
{
    m_frame = m_scheduler->schedule(kFrameMs, this, [this] {
        m_frame = 0;
        if (!m_running)
            return;
        tick();
        if (m_running)
            scheduleFrame();
    });
}

void SpringFrameAnimator::tick()
{
    if (m_settled)
        return;
    auto window = m_window.lock();
    if (!window)
        return;
    const double t = now();
    const double dt = std::min(t - m_lastTickTime, kMaxStep);
    m_lastTickTime = t;
    const double dx = m_positionX - m_to.x();
    const double dy = m_positionY - m_to.y();
    const double ax = -kStiffness * dx - kDamping * m_velocityX;
    m_velocityX += ax * dt;
    m_positionX += m_velocityX * dt;
    const double ay = -kStiffness * dy - kDamping * m_velocityY;
    m_velocityY += ay * dt;
    m_positionY += m_velocityY * dt;
    window->setFrame(QRectF(m_positionX, m_positionY, m_to.width(), m_to.height()));
    ++m_tickCount;
    if (std::abs(dx) < 0.5 && std::abs(m_velocityX) < 0.5 && std::abs(dy) < 0.5 && std::abs(m_velocityY) < 0.5) {
        m_settled = true;
        window->setFrame(m_to);
        stop();
        if (m_onFinish)
            m_onFinish();
    }
}

void SpringFrameAnimator::finish()
{
    auto window = m_window.lock();
    if (window)
        window->setFrame(m_to);
    stop();
    if (window && m_onFinish)
        m_onFinish();
}

void SpringFrameAnimator::stop()
{
    m_running = false;
    if (m_frame && m_scheduler)
        m_scheduler->cancel(m_frame);
    m_frame = 0;
}

#include "moc_SpringFrameAnimator.cpp"
