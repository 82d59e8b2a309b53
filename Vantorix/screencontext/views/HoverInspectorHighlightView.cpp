#include "screencontext/views/HoverInspectorHighlightView.h"

#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorFormat.h"

#include <QFontDatabase>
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
        // The label may reach 40 points right of the outline's left edge and above it.
        update(m_painted.toAlignedRect().adjusted(-200, -40, 200, 4));
        update(next.toAlignedRect().adjusted(-200, -40, 200, 4));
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
    if (!m_inspector.enabled() || !h)
        return {};
    return hoverinspectorformat::highlightFrame(h->axFrame, m_screenFrame);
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
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent(0, 200, 230);
    p.setPen(QPen(accent, 2));
    QColor fill = accent;
    fill.setAlphaF(0.1);
    p.setBrush(fill);
    p.drawRoundedRect(m_painted, 4, 4);
    // The role (and subrole) on a dark capsule just above the outline.
    const auto &h = *m_inspector.hovered();
    QFont roleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    roleFont.setPointSize(10);
    QFont subroleFont = roleFont;
    roleFont.setBold(true);
    const QFontMetricsF roleMetrics(roleFont), subroleMetrics(subroleFont);
    const double roleWidth = roleMetrics.horizontalAdvance(h.role);
    const double subroleWidth = h.subrole ? 4 + subroleMetrics.horizontalAdvance(*h.subrole) : 0;
    const QSizeF size(roleWidth + subroleWidth + 12, roleMetrics.height() + 4);
    const QPointF centre = hoverinspectorformat::highlightLabelCentre(m_painted);
    const QRectF tag(centre - QPointF(size.width() / 2, size.height() / 2), size);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 191));
    p.drawRoundedRect(tag, size.height() / 2, size.height() / 2);
    p.setPen(Qt::white);
    p.setFont(roleFont);
    p.drawText(QRectF(tag.left() + 6, tag.top(), roleWidth, tag.height()), Qt::AlignVCenter, h.role);
    if (h.subrole) {
        p.setFont(subroleFont);
        p.setOpacity(0.8);
        p.drawText(QRectF(tag.left() + 6 + roleWidth + 4, tag.top(), subroleWidth, tag.height()), Qt::AlignVCenter,
                   *h.subrole);
    }
}

#include "moc_HoverInspectorHighlightView.cpp"
