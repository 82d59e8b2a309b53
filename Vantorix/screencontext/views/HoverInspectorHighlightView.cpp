#include "screencontext/views/HoverInspectorHighlightView.h"

#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorFormat.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

HoverInspectorHighlightView::HoverInspectorHighlightView(HoverInspectorManager &inspector, const QRect &screenFrame,
                                                         QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_screenFrame(screenFrame)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Painted anew when the highlight moves: without a compositing manager
    // the window's outline is made from the whole picture, so a repaint of
    // the old and new frames alone left the old outline on the screen.
    connect(&inspector, &HoverInspectorManager::hoveredChanged, this, [this] {
        if (highlight() != m_painted) {
            update();
            Q_EMIT outlineChanged();
        }
    });
    connect(&inspector, &HoverInspectorManager::enabledChanged, this, [this] {
        update();
        Q_EMIT outlineChanged();
    });
}

void HoverInspectorHighlightView::setScreenFrame(const QRect &screenFrame)
{
    m_screenFrame = screenFrame;
    update();
}

void HoverInspectorHighlightView::setPanel(QWidget *panel)
{
    if (m_panel == panel)
        return;
    if (m_panel)
        m_panel->removeEventFilter(this);
    m_panel = panel;
    if (panel)
        panel->installEventFilter(this);
    update();
    Q_EMIT outlineChanged();
}

bool HoverInspectorHighlightView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            Q_EMIT outlineChanged();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRect HoverInspectorHighlightView::panelRect() const
{
    if (!m_panel || !m_panel->isVisible())
        return {};
    const QRect frame = m_panel->frameGeometry();
    return QRect(mapFromGlobal(frame.topLeft()), frame.size());
}

void HoverInspectorHighlightView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Q_EMIT outlineChanged();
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

namespace {
QFont highlightRoleFont(bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    font.setBold(bold);
    return font;
}
} // namespace

QRectF HoverInspectorHighlightView::tagRect(const QRectF &frame) const
{
    const auto &h = *m_inspector.hovered();
    const QFontMetricsF roleMetrics(highlightRoleFont(true)), subroleMetrics(highlightRoleFont(false));
    const double roleWidth = roleMetrics.horizontalAdvance(h.role);
    const double subroleWidth = h.subrole ? 4 + subroleMetrics.horizontalAdvance(*h.subrole) : 0;
    const QSizeF size(roleWidth + subroleWidth + 12, roleMetrics.height() + 4);
    const QPointF centre = hoverinspectorformat::highlightLabelCentre(frame);
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QRegion HoverInspectorHighlightView::outline() const
{
    const QRectF frame = highlight();
    if (frame.isEmpty())
        return {};
    // The 2-pixel line, centred on the frame's edge, and a pixel to spare.
    const QRect outer = frame.adjusted(-2, -2, 2, 2).toAlignedRect();
    const QRect inner = frame.adjusted(2, 2, -2, -2).toAlignedRect();
    QRegion drawn = QRegion(outer);
    if (inner.isValid())
        drawn -= QRegion(inner);
    drawn += QRegion(tagRect(frame).adjusted(-1, -1, 1, 1).toAlignedRect());
    return drawn - QRegion(panelRect());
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
    if (const QRect panel = panelRect(); !panel.isEmpty())
        p.setClipRegion(QRegion(rect()) - QRegion(panel));
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent(0, 200, 230);
    // The line only: the element inside stays as its application draws it.
    p.setPen(QPen(accent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(m_painted, 4, 4);
    // The role (and subrole) on a dark capsule just above the outline.
    const auto &h = *m_inspector.hovered();
    const QFont roleFont = highlightRoleFont(true);
    const QFont subroleFont = highlightRoleFont(false);
    const QFontMetricsF roleMetrics(roleFont);
    const double roleWidth = roleMetrics.horizontalAdvance(h.role);
    const QRectF tag = tagRect(m_painted);
    const double subroleWidth = tag.width() - roleWidth - 12;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    // Square: its corners are inside what the window shows.
    p.drawRect(tag);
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
