#pragma once
// The permission help panel's window: a borderless tool window, 440 by 108,
// with the application icon, the pane's two lines, a close button and a
// hand-drawn arrow pointing up into the settings window.

#include "account/PermissionHelpController.h"

#include <QStringList>
#include <QWidget>

class PermissionHelpBar : public QWidget, public HelpPanelHost {
    Q_OBJECT
public:
    explicit PermissionHelpBar(PermissionHelpController &controller, QWidget *parent = nullptr);

    QRect frame() const override { return geometry(); }
    void setFrame(const QRect &frame) override { setGeometry(frame); }
    void orderFront() override;
    void orderOut() override { hide(); }
    bool isShown() const override { return isVisible(); }

    // The arrow's path in its 110 by 62 frame.
    static QPainterPath arrowPath();
    // The two lines the card shows; without a settings program to point at,
    // they say so and no arrow is drawn.
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF closeRect() const;
    PermissionHelpController &m_controller;
};
