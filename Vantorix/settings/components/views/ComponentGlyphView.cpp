#include "settings/components/views/ComponentGlyphView.h"

#include "settings/components/views/ComponentGlyph.h"

#include <QPainter>

ComponentGlyphView::ComponentGlyphView(const QString &symbol, int size, const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_size(size)
{
    setAccessibleName(accessibleName);
    setFixedSize(sizeHint());
}

QSize ComponentGlyphView::sizeHint() const
{
    return {m_size, m_size};
}

void ComponentGlyphView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    componentglyph::paint(p, QRectF(rect()), m_symbol, palette().color(QPalette::WindowText), m_size);
}

#include "moc_ComponentGlyphView.cpp"
