#include "desktop/views/SidebarPageRow.h"

#include "desktop/views/DesktopPalette.h"
#include "settings/components/views/DesktopSymbol.h"

#include <QPainter>
#include <QPainterPath>

SidebarPageRow::SidebarPageRow(const QString &title, const QString &hint, QWidget *parent, const QString &symbol)
    : PageRowButton(parent), m_hint(hint), m_symbol(symbol)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus to the page it opens.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPointSizeF(10.5);
    f.setWeight(QFont::Medium);
    setFont(f);
}

void SidebarPageRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize SidebarPageRow::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 20);
}

void SidebarPageRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_selected)
        drawHighlight(p);
    const QColor foreground = m_selected ? desktoppalette::primary(this) : desktoppalette::secondary(this);
    const QRectF text = r.adjusted(16, 0, -16, 0);
    QRectF title = text;
    if (!m_symbol.isEmpty()) {
        // The symbol in a frame 24 wide, 12 before the title.
        desktopsymbol::paint(p, QRectF(text.left(), r.top(), 24, r.height()), m_symbol, foreground, 16);
        title.setLeft(text.left() + 24 + 12);
    }
    p.setPen(foreground);
    p.setFont(font());
    // A title longer than the row (an employee's name) ends in "…".
    if (!title.isEmpty())
        drawLine(p, m_titleLayout, elidedTitle(int(title.width())), p.font(), title, Qt::AlignLeft);
    if (m_selected) {
        drawCapsule(p);
    } else if (!m_hint.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(9);
        small.setWeight(QFont::Normal);
        p.setFont(small);
        QColor c = desktoppalette::secondary(this);
        c.setAlphaF(c.alphaF() * 0.7f);
        p.setPen(c);
        drawLine(p, m_hintLayout, m_hint, p.font(), text, Qt::AlignRight);
    }
    paintFocusRing(p);
}

namespace {

// A shape filled with `colour` into an image of `size` (device pixels at
// `ratio`), clear around it, as fillPath draws it.
QImage filledShape(QSize size, qreal ratio, const QPainterPath &shape, const QColor &colour)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, colour);
    return image;
}

} // namespace

void SidebarPageRow::drawHighlight(QPainter &p)
{
    const QColor colour = desktoppalette::primary(this, 0.06);
    const qreal ratio = p.device()->devicePixelRatioF();
    if (m_highlight.isNull() || m_highlight.deviceIndependentSize() != QSizeF(size())
        || m_highlight.devicePixelRatio() != ratio || m_highlightColour != colour) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        m_highlight = filledShape(size(), ratio, path, colour);
        m_highlightColour = colour;
    }
    p.drawImage(QPointF(0, 0), m_highlight);
}

void SidebarPageRow::drawCapsule(QPainter &p)
{
    const QRectF r = rect();
    const QRectF capsule(r.right() - 16 - 3, r.center().y() - 8, 3, 16);
    QPainterPath path;
    path.addRoundedRect(capsule, 1.5, 1.5);
    p.fillPath(path, desktoppalette::accentBlue());
}

const QString &SidebarPageRow::elidedTitle(int width)
{
    const QString &title = text();
    if (width != m_elidedWidth || title != m_elidedFrom || font() != m_elidedFont) {
        m_elidedTitle = fontMetrics().elidedText(title, Qt::ElideRight, width);
        m_elidedFrom = title;
        m_elidedFont = font();
        m_elidedWidth = width;
    }
    return m_elidedTitle;
}

void SidebarPageRow::drawLine(QPainter &p, std::unique_ptr<QTextLayout> &layout, const QString &text, const QFont &font,
                              const QRectF &rect, Qt::Alignment alignment)
{
    if (text.isEmpty())
        return;
    if (!layout || layout->text() != text || layout->font() != font
        || layout->textOption().textDirection() != layoutDirection()) {
        // One line, unwrapped, trailing spaces kept: as drawText lays it out.
        layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setTextDirection(layoutDirection());
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
    }
    const QTextLine line = layout->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal y = rect.y() + (rect.height() - height) / 2;
    const bool right = alignment & Qt::AlignRight;
    const QRectF bounds(rect.x() + (right ? rect.width() - width : 0), y, width, height);
    const bool clip = !rect.contains(bounds);
    if (clip) {
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
    }
    line.draw(&p, QPointF(rect.x() + (right ? rect.width() - line.horizontalAdvance() : 0), y));
    if (clip)
        p.restore();
}

#include "moc_SidebarPageRow.cpp"
