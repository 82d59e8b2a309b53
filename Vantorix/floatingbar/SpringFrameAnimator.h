#pragma once
// Carries a window's origin to a target frame on a damped spring (stiffness
// 260, damping 26 per unit mass), one step per display refresh, starting from
// a given velocity; the target size applies at the first step. A thrown
// window keeps its momentum and comes to rest exactly at the target.
//
// The display refresh is a 16 ms timer on the injected Scheduler; time is the
// Clock's monotonic time. Without a scheduler the window jumps to the target
// on the next turn of the event loop. Main thread only. The animator never
// keeps its window alive; one animator serves one movement.

#include "floatingbar/FloatingPanel.h"

#include "platform/Clock.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>

class SpringFrameAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr double kStiffness = 260;
    static constexpr double kDamping = 26;
    static constexpr double kMaxStep = 1.0 / 30;
    static constexpr qint64 kFrameMs = 16;

    // velocity: points per second, y upwards. scheduler may be null (no display link).
    SpringFrameAnimator(std::weak_ptr<FloatingPanel> window, const QRectF &to, QPointF velocity,
                        std::function<void()> onFinish, Clock &clock, Scheduler *scheduler, QObject *parent = nullptr);
    ~SpringFrameAnimator() override;

    void start();
    void tick();
    void finish();
    void stop();

    bool isRunning() const { return m_running; }
    bool isSettled() const { return m_settled; }
    int tickCount() const { return m_tickCount; }
    QRectF from() const { return m_from; }
    QRectF to() const { return m_to; }
    QPointF position() const { return {m_positionX, m_positionY}; }
    QPointF velocity() const { return {m_velocityX, m_velocityY}; }

private:
    void scheduleFrame();
    double now() const;

    std::weak_ptr<FloatingPanel> m_window;
    QRectF m_from;
    QRectF m_to;
    std::function<void()> m_onFinish;
    Clock &m_clock;
    Scheduler *m_scheduler;
    bool m_running = false;
    Scheduler::TimerId m_frame = 0;
    double m_startTime = 0;
    double m_lastTickTime = 0;
    double m_positionX = 0;
    double m_velocityX = 0;
    double m_positionY = 0;
    double m_velocityY = 0;
    bool m_settled = false;
    int m_tickCount = 0;
};
