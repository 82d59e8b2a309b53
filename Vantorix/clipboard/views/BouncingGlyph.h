#pragma once
// A symbol of the panels that bounces once when it comes into view or
// changes (the empty history's clipboard, the empty search's lens): it
// jumps up, falls back, and hops once more, smaller, in half a second.

#include "clipboard/views/PanelGlyph.h"

#include <QVariantAnimation>
#include <QWidget>

class BouncingGlyph : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBounceMs = 500;
    static constexpr double kHeight = 8;

    BouncingGlyph(double side, const QColor &color, QWidget *parent = nullptr);

    panelglyph::Glyph glyph() const { return m_glyph; }
    // Shows another symbol; a different one bounces.
    void setGlyph(panelglyph::Glyph glyph);
    void bounce();
    // How far above its place the symbol is drawn now.
    double lift() const { return m_lift; }
    bool isBouncing() const { return m_animation.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override;

    // The lift at a share of the bounce, 0 at both ends.
    static double liftAt(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    panelglyph::Glyph m_glyph = panelglyph::Glyph::Clipboard;
    double m_side;
    QColor m_color;
    double m_lift = 0;
    QVariantAnimation m_animation;
};
