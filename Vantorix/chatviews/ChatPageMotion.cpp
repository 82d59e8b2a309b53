#include "chatviews/ChatPageMotion.h"

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace chatpagemotion {

namespace {
constexpr double kSpringRestDistance = 1e-4;
constexpr double kSpringRestSpeed = 1e-3;
constexpr double kSendScaleFull = 1.0;
constexpr double kSendScaleEmpty = 0.9;

QEasingCurve cubicBezierCurve(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}
} // namespace

SpringState springStep(SpringState state, double target, double seconds, Spring spring)
{
    if (!(seconds > 0) || !std::isfinite(seconds) || !std::isfinite(target))
        return state;
    const double omega = 2 * std::numbers::pi / (spring.response > 0 ? spring.response : Spring{}.response);
    const double zeta = std::max(0.0, spring.dampingFraction);
    const double x0 = state.value - target;
    const double v0 = state.velocity;
    const double t = seconds;
    double x = 0;
    double v = 0;
    if (zeta < 1) {
        const double decay = zeta * omega;
        const double omegaD = omega * std::sqrt(1 - zeta * zeta);
        const double e = std::exp(-decay * t);
        const double c = std::cos(omegaD * t);
        const double s = std::sin(omegaD * t);
        const double b = (v0 + decay * x0) / omegaD;
        x = e * (x0 * c + b * s);
        v = e * (v0 * c - (x0 * omegaD + decay * b) * s);
    } else if (zeta == 1) {
        const double e = std::exp(-omega * t);
        const double b = v0 + omega * x0;
        x = e * (x0 + b * t);
        v = e * (v0 - omega * b * t);
    } else {
        const double root = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        const double e1 = std::exp(r1 * t);
        const double e2 = std::exp(r2 * t);
        x = c1 * e1 + c2 * e2;
        v = c1 * r1 * e1 + c2 * r2 * e2;
    }
    SpringState next{target + x, v};
    if (springAtRest(next, target))
        next = {target, 0};
    return next;
}

bool springAtRest(SpringState state, double target)
{
    return std::abs(state.value - target) < kSpringRestDistance && std::abs(state.velocity) < kSpringRestSpeed;
}

double sendButtonScale(const QString &text)
{
    return text.trimmed().isEmpty() ? kSendScaleEmpty : kSendScaleFull;
}

SendScaleChange sendScaleChange(const QString &before, const QString &after)
{
    return {sendButtonScale(after), before.isEmpty() != after.isEmpty()};
}

ScrollWatch scrollWatchOf(const QList<ChatMessage> &messages, bool typing)
{
    ScrollWatch watch;
    watch.count = messages.size();
    watch.typing = typing;
    if (!messages.isEmpty())
        watch.lastContent = messages.last().content;
    return watch;
}

ScrollTarget scrollTargetOf(qsizetype count, bool typing)
{
    if (typing)
        return ScrollTarget::TypingRow;
    return count > 0 ? ScrollTarget::LastMessage : ScrollTarget::Nothing;
}

int scrollValueFor(int rowBottom, int viewportHeight, int minimum, int maximum)
{
    return std::clamp(rowBottom - viewportHeight, minimum, std::max(minimum, maximum));
}

QEasingCurve easeOut()
{
    return cubicBezierCurve(QPointF(0, 0), QPointF(0.58, 1));
}

QEasingCurve easeInOut()
{
    return cubicBezierCurve(QPointF(0.42, 0), QPointF(0.58, 1));
}

} // namespace chatpagemotion
