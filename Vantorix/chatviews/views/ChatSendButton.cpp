#include "chatviews/views/ChatSendButton.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QAbstractAnimation>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

const QColor kSendAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
constexpr double kSendFaintFill = 0.3;
constexpr double kSendShadowOpacity = 0.3;
constexpr double kSendShadowRadius = 4;
constexpr double kSendShadowDrop = 2;

// Runs on the application's animation clock until its step says the spring is at rest.
class SendScaleSpring : public QAbstractAnimation {
public:
    SendScaleSpring(std::function<bool(double)> advance, QObject *parent)
        : QAbstractAnimation(parent), m_advance(std::move(advance))
    {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int msecs) override
    {
        const int elapsed = msecs - m_last;
        m_last = msecs;
        if (elapsed > 0 && !m_advance(elapsed / 1000.0))
            stop();
    }
    void updateState(State newState, State) override
    {
        if (newState == Running)
            m_last = currentTime();
    }

private:
    std::function<bool(double)> m_advance;
    int m_last = 0;
};

// A round's shadow: the round blurred (a Gaussian edge of deviation half the
// radius), as a radial gradient out to the blur's reach.
QRadialGradient sendShadow(QPointF centre, double roundRadius, const QColor &colour)
{
    const double reach = roundRadius + kSendShadowRadius;
    const double deviation = kSendShadowRadius / 2;
    QRadialGradient shadow(centre, reach);
    const auto at = [&](double distance) {
        QColor c = colour;
        const double cover = 0.5 * std::erfc((distance - roundRadius) / (deviation * std::numbers::sqrt2));
        c.setAlphaF(float(colour.alphaF() * cover));
        return c;
    };
    shadow.setColorAt(0, at(0));
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        const double distance = roundRadius - kSendShadowRadius + 2 * kSendShadowRadius * i / steps;
        shadow.setColorAt(distance / reach, at(distance));
    }
    shadow.setColorAt(1, Qt::transparent);
    return shadow;
}

} // namespace

ChatSendButton::ChatSendButton(QWidget *parent)
    : QPushButton(parent), m_scale{chatpagemotion::sendButtonScale(QString()), 0},
      m_target(chatpagemotion::sendButtonScale(QString())),
      m_spring(new SendScaleSpring([this](double seconds) { return advanceScale(seconds); }, this))
{
    setFixedSize(sizeHint());
}

QSize ChatSendButton::sizeHint() const
{
    return QSize(kDiameter, kDiameter).grownBy(kShadowRoom);
}

QRectF ChatSendButton::round() const
{
    return {double(kShadowRoom.left()), double(kShadowRoom.top()), double(kDiameter), double(kDiameter)};
}

bool ChatSendButton::isSpringing() const
{
    return m_spring->state() == QAbstractAnimation::Running;
}

void ChatSendButton::setComposerText(const QString &text)
{
    const chatpagemotion::SendScaleChange change = chatpagemotion::sendScaleChange(m_text, text);
    const bool lookChanged = chatpagemotion::sendButtonScale(m_text) != change.target;
    m_text = text;
    if (change.sprung) {
        m_target = change.target;
        if (!isSpringing() && m_scale.value != m_target)
            m_spring->start();
    } else if (change.target != m_target) {
        // Not a change the spring is for: the size follows at once.
        m_spring->stop();
        m_target = change.target;
        m_scale = {m_target, 0};
    }
    if (lookChanged)
        update();
}

bool ChatSendButton::advanceScale(double seconds)
{
    m_scale = chatpagemotion::springStep(m_scale, m_target, seconds);
    update();
    return !(m_scale.value == m_target && m_scale.velocity == 0);
}

bool ChatSendButton::hitButton(const QPoint &pos) const
{
    const QRectF r = round();
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - r.center();
    return std::hypot(d.x(), d.y()) <= r.width() / 2;
}

void ChatSendButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = round();
    const QPointF centre = r.center();
    // The whole label, shadow included, is scaled about the round's centre.
    p.translate(centre);
    p.scale(m_scale.value, m_scale.value);
    p.translate(-centre);

    const bool hasText = !m_text.trimmed().isEmpty();
    if (hasText) {
        QColor shadow = kSendAccent;
        shadow.setAlphaF(float(kSendShadowOpacity));
        const QPointF shadowCentre = centre + QPointF(0, kSendShadowDrop);
        const double reach = r.width() / 2 + kSendShadowRadius;
        p.setPen(Qt::NoPen);
        p.setBrush(sendShadow(shadowCentre, r.width() / 2, shadow));
        p.drawEllipse(shadowCentre, reach, reach);
    }
    QColor fill = kSendAccent;
    if (!hasText)
        fill.setAlphaF(float(kSendFaintFill));
    if (isDown())
        fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(r);
    if (hasFocus()) {
        p.setPen(QPen(desktoppalette::withAlpha(desktoppalette::accent(), 0.8), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    desktopsymbol::paint(p, r, QStringLiteral("arrow.up"), Qt::white, 16);
}
