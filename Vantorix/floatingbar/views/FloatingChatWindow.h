#pragma once
// The floating chat's panel: a borderless tool window above ordinary windows
// on every desktop that can take the keyboard. It hosts the chat's widget,
// reports presses, releases and moves to the press tracking of
// FloatingChatPanel, and animates its frame for the collapse.

#include "floatingbar/FloatingChatPanel.h"

#include <QWidget>

class QVariantAnimation;
class ScreenProvider;
class WindowSurfaces;

class FloatingChatWindow : public QWidget, public FloatingChatPanel {
    Q_OBJECT
public:
    FloatingChatWindow(ScreenProvider &screens, WindowSurfaces &surfaces);
    ~FloatingChatWindow() override;

    // The chat's widget (owned by the window from here on).
    void setContent(QWidget *content);

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override;
    void dispose() override { orderOut(); }
    void setIgnoresMouseEvents(bool ignores) override;
    bool isOnScreen() const override;
    void makeKeyAndOrderFront() override;
    bool isFullScreen() const override { return false; }
    bool isMinimized() const override { return false; }
    void setMovable(bool movable) override { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    void animateFrame(const QRectF &frame, int durationMs) override;
    void showMode(bool expanded) override;

    // A drag by the chat's own drag area: the window's new top-left corner
    // in window-system coordinates, the button held.
    void dragTo(const QPoint &topLeft);
    // The pointer's global position in the y-up space.
    QPointF pointerInSpace(const QPoint &global) const;

Q_SIGNALS:
    // The manager changed the chat's mode.
    void modeShown(bool expanded);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ScreenProvider &m_screens;
    WindowSurfaces &m_surfaces;
    QWidget *m_content = nullptr;
    QVariantAnimation *m_animation = nullptr;
    bool m_movable = true;
};
