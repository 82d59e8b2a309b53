#include "screencontext/views/HoverInspectorHighlightView.h"

#include "screencontext/HoverInspectorManager.h"

#include <QFontMetricsF>
#include <QPainter>

HoverInspectorHighlightView::HoverInspectorHighlightView(HoverInspectorManager &inspector, const QRect &screenFrame,
                                                         QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_screenFrame(screenFrame)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Repaint the old and the new frame only.
    connect(&inspector, &HoverInspectorManager::hoveredChanged, this, [this] {
        const QRectF next = highlight();
        if (next == m_painted)
            return;
        update(m_painted.toAlignedRect().adjusted(-4, -24, 4, 4));
        update(next.toAlignedRect().adjusted(-4, -24, 4, 4));
    });
    connect(&inspector, &HoverInspectorManager::enabledChanged, this, [this] { update(); });
}

void HoverInspectorHighlightView::setScreenFrame(const QRect &screenFrame)
{
    m_screenFrame = screenFrame;
    update();
}

// As a window of its own it covers the screen it stands on.
void HoverInspectorHighlightView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isWindow())
        setScreenFrame(geometry());
}

void HoverInspectorHighlightView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isWindow())
        setScreenFrame(geometry());
}

QRectF HoverInspectorHighlightView::highlight() const
{
    const auto &h = m_inspector.hovered();
    if (!m_inspector.enabled() || !h || h->axFrame.isEmpty())
        return {};
    return h->axFrame.translated(-QPointF(m_screenFrame.topLeft()));
}

void HoverInspectorHighlightView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painted = highlight();
    if (m_painted.isEmpty())
        return;
    const QColor accent(255, 59, 48);
    p.setPen(QPen(accent, 2));
    p.setBrush(QColor(255, 59, 48, 30));
    p.drawRect(m_painted.adjusted(1, 1, -1, -1));
    const auto &h = *m_inspector.hovered();
    const QString label = QStringLiteral("%1 · %2").arg(h.role, h.appName);
    const QFontMetricsF fm(font());
    const QRectF tag(m_painted.left(), std::max(0.0, m_painted.top() - fm.height() - 6),
                     fm.horizontalAdvance(label) + 10, fm.height() + 4);
    p.fillRect(tag, accent);
    p.setPen(Qt::white);
    p.drawText(tag, Qt::AlignCenter, label);
}

#include "moc_HoverInspectorHighlightView.cpp"
