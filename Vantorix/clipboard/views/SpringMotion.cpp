#include "clipboard/views/SpringMotion.h"

#include <cmath>
#include <numbers>

namespace {
// Small steps keep the integration stable whatever the frame rate.
constexpr double kStep = 1.0 / 480;
constexpr double kRestDistance = 0.01;
constexpr double kRestSpeed = 0.05;
} // namespace

SpringMotion::SpringMotion(double value, double response, double dampingFraction) : m_value(value), m_target(value)
{
    const double omega = 2 * std::numbers::pi / (response > 0 ? response : 0.3);
    m_stiffness = omega * omega;
    m_damping = 2 * dampingFraction * omega;
}

void SpringMotion::jumpTo(double value)
{
    m_value = value;
    m_target = value;
    m_velocity = 0;
}

void SpringMotion::advance(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds) || isSettled())
        return;
    while (seconds > 0) {
        const double dt = std::min(kStep, seconds);
        seconds -= dt;
        const double acceleration = -m_stiffness * (m_value - m_target) - m_damping * m_velocity;
        m_velocity += acceleration * dt;
        m_value += m_velocity * dt;
    }
    if (std::abs(m_value - m_target) < kRestDistance && std::abs(m_velocity) < kRestSpeed) {
        m_value = m_target;
        m_velocity = 0;
    }
}
