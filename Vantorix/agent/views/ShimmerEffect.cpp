#include "agent/views/ShimmerEffect.h"

#include <QEvent>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

ShimmerEffect::ShimmerEffect(QWidget *target)
    : QGraphicsEffect(target), m_target(target), m_sweep(new QVariantAnimation(this))
{
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(kSweepMs);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toDouble();
        update();
    });
    target->setGraphicsEffect(this);
    target->installEventFilter(this);
}

bool ShimmerEffect::isRunning() const
{
    return m_sweep->state() == QAbstractAnimation::Running;
}

void ShimmerEffect::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        m_sweep->stop(); // a fresh start sweeps from phase 0
    follow();
    update();
}

void ShimmerEffect::follow()
{
    const bool run = m_active && m_target->isVisible();
    if (run && !isRunning()) {
        m_phase = 0;
        m_sweep->start();
    } else if (!run && isRunning()) {
        m_sweep->stop();
    }
}

bool ShimmerEffect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        follow();
    return QGraphicsEffect::eventFilter(watched, event);
}

void ShimmerEffect::draw(QPainter *painter)
{
    if (!m_active) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->drawPixmap(offset, source);
    if (source.isNull())
        return;
    const qreal ratio = source.devicePixelRatio();
    const qreal width = std::max<qreal>(1, source.width() / ratio);
    const qreal left = width * (1.6 * m_phase - 0.8);
    QLinearGradient band(left, 0, left + 0.55 * width, 0);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, 217));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    // The band only where the content has pixels: its alpha is the mask.
    QImage highlight(source.size(), QImage::Format_ARGB32_Premultiplied);
    highlight.setDevicePixelRatio(ratio);
    highlight.fill(Qt::transparent);
    QPainter mask(&highlight);
    mask.drawPixmap(0, 0, source);
    mask.setCompositionMode(QPainter::CompositionMode_SourceIn);
    mask.fillRect(QRectF(0, 0, width, source.height() / ratio), band);
    mask.end();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    painter->drawImage(offset, highlight);
    painter->restore();
}

#include "moc_ShimmerEffect.cpp"
