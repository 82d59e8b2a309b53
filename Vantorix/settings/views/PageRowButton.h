#pragma once
// A row that opens a page or a pane when clicked. A button draws its press
// and its release at once, drawing and sending the window's pixels before
// anything else happens; a row looks the same pressed, so its drawing waits
// for the page the click opens.

#include <QAbstractButton>

class PageRowButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
