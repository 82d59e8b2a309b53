#pragma once
// A window's frosted material behind its content (the Chat Hub's HUD
// material): a dark translucent rounded rectangle, 22 points round, with the
// content inside it. With a compositing manager the window asks it to blur
// what lies behind the rounded rectangle; without one, transparent pixels
// would show black, so the window's outline is cut to the rounded rectangle.

#include <QColor>
#include <QWidget>

class WindowSurfaces;

class MaterialBackground : public QWidget {
    Q_OBJECT
public:
    MaterialBackground(QWidget *content, WindowSurfaces &surfaces, double cornerRadius = 22, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // The material's own colour, opaque: what content drawn straight on it reads against.
    static QColor tint() { return QColor(28, 29, 34); }
    // The material's shape in this widget's coordinates.
    QRegion shape() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyShape();

    QWidget *m_content;
    WindowSurfaces &m_surfaces;
    double m_radius;
};
