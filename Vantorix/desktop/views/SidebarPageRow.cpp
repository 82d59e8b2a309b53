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
    if (m_selected) {
        QPainterPath path;
        path.addRoundedRect(r, 10, 10);
        p.fillPath(path, desktoppalette::primary(this, 0.06));
    }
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
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, title.isEmpty() ? QString() : this->text());
    if (m_selected) {
        const QRectF capsule(text.right() - 3, r.center().y() - 8, 3, 16);
        QPainterPath path;
        path.addRoundedRect(capsule, 1.5, 1.5);
        p.fillPath(path, desktoppalette::accentBlue());
    } else if (!m_hint.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(9);
        small.setWeight(QFont::Normal);
        p.setFont(small);
        QColor c = desktoppalette::secondary(this);
        c.setAlphaF(c.alphaF() * 0.7f);
        p.setPen(c);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, m_hint);
    }
}

#include "moc_SidebarPageRow.cpp"
