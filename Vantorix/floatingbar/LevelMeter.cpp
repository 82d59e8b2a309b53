#include "floatingbar/LevelMeter.h"

#include "floatingbar/TimingCurve.h"

#include <algorithm>
#include <cmath>

LevelMeter::LevelMeter(Kind kind, unsigned seed) : m_kind(kind), m_random(seed) {}

void LevelMeter::appear(int count)
{
    m_count = std::max(0, count);
    m_heights = QList<double>(m_kind == Kind::Bar ? m_count : 15, floor());
    m_from = m_heights;
    m_stepAtMs = -kEaseMs;
}

double LevelMeter::shownHeight(int i, qint64 atMs) const
{
    const double to = height(i);
    if (atMs >= m_stepAtMs + kEaseMs || i < 0 || i >= m_from.size())
        return to;
    const double from = m_from.at(i);
    return from + (to - from) * timingcurve::easeInOut(double(atMs - m_stepAtMs) / double(kEaseMs));
}

void LevelMeter::step(double level, double gain, double damping, qint64 atMs)
{
    // Bar by bar in place: a bar's shown height reads only its own values.
    if (m_from.size() != m_heights.size())
        m_from = m_heights;
    else
        for (int i = 0; i < m_heights.size(); ++i)
            m_from[i] = shownHeight(i, atMs);
    step(level, gain, damping);
    m_stepAtMs = atMs;
}

double LevelMeter::height(int i) const
{
    return i >= 0 && i < m_heights.size() ? m_heights.at(i) : floor();
}

double LevelMeter::simulatedLevel(double t)
{
    return std::abs(std::sin(2.6 * t)) * 0.45 + 0.3;
}

void LevelMeter::step(double level, double gain, double damping)
{
    std::uniform_real_distribution<double> jitter(0.92, std::nextafter(1.08, 2.0));
    if (m_kind == Kind::Bar) {
        if (m_heights.size() != m_count || m_count == 0)
            return;
        const double c = (m_count - 1) * 0.5;
        const double s = c + 3;
        for (int i = 0; i < m_count; ++i) {
            const double j = jitter(m_random);
            const double target = (1 - std::abs(i - c) / s) * level * j * 11.5 * gain + 2.5;
            const double old = m_heights[i];
            const double next = old + (target - old) * damping;
            m_heights[i] = std::max(2.5, std::min(next, 14.0));
        }
    } else {
        if (m_heights.isEmpty())
            return;
        for (int i = 0; i < m_heights.size(); ++i) {
            const double w = 1 - 0.125 * std::abs(i - 6);
            const double j = jitter(m_random);
            const double target = w * level * j * gain * 12 + 2;
            const double old = m_heights[i];
            const double next = old + (target - old) * damping;
            m_heights[i] = std::max(2.0, std::min(next, 14.0));
        }
    }
}
