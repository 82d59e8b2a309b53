#pragma once
// A flat button that shows one of the panels' symbols on a rounded field.

#include "clipboard/views/PanelGlyph.h"

#include <QAbstractButton>

class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(panelglyph::Glyph glyph, const QColor &color, int side, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Fills the symbol with a gradient from its colour (top left) to this
    // one (bottom right).
    void setGradientEnd(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    panelglyph::Glyph m_glyph;
    QColor m_color;
    QColor m_gradientEnd;
    int m_side;
};
