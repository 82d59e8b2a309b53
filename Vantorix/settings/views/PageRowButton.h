#pragma once
// A row that opens a page or a pane when clicked. A button draws its press
// and its release at once, drawing and sending the window's pixels before
// anything else happens; a row looks the same pressed, so its drawing waits
// for the page the click opens. Return and Enter open it as Space does, and
// it marks the keyboard's focus with the shared ring (paintFocusRing).

#include <QAbstractButton>

class PageRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PageRowButton(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The focus ring over the row's rounded rectangle, while the keyboard is on it.
    void paintFocusRing(QPainter &p) const;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
