#include "clipboard/views/BouncingGlyph.h"

#include <QPainter>

#include <cmath>
#include <numbers>

BouncingGlyph::BouncingGlyph(double side, const QColor &color, QWidget *parent)
    : QWidget(parent), m_side(side), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation.setDuration(kBounceMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_lift = liftAt(value.toDouble());
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_lift = 0;
        update();
    });
}

double BouncingGlyph::liftAt(double progress)
{
    if (!(progress > 0) || progress >= 1)
        return 0;
    constexpr double kFirst = 0.6; // the first jump's share of the time
    if (progress < kFirst)
        return kHeight * std::sin(std::numbers::pi * progress / kFirst);
    return kHeight * 0.35 * std::sin(std::numbers::pi * (progress - kFirst) / (1 - kFirst));
}

QSize BouncingGlyph::sizeHint() const
{
    return QSize(int(std::ceil(m_side)), int(std::ceil(m_side + kHeight)));
}

void BouncingGlyph::setGlyph(panelglyph::Glyph glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    update();
    if (isVisible())
        bounce();
}

void BouncingGlyph::bounce()
{
    m_animation.stop();
    m_animation.start();
}

void BouncingGlyph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    bounce();
}

void BouncingGlyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box((width() - m_side) / 2, height() - m_side - m_lift, m_side, m_side);
    panelglyph::paint(p, box, m_glyph, m_color, std::max(1.5, m_side / 20));
}

#include "moc_BouncingGlyph.cpp"
