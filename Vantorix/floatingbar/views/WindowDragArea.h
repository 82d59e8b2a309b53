#pragma once
// Makes its content a handle that drags the whole window, and reports
// double-clicks. claimAllClicks: every click inside drags, even on controls;
// otherwise buttons, text fields and scroll bars keep their clicks and only
// plain content drags. The window manager moves the window (as by its title
// bar); without one the window follows the pointer. The floating chat's panel
// follows the pointer here, and the area drives the panel's press tracking:
// a press may begin a drag, and every release ends the tracked press (a press
// that never moved the panel ends without a move). In a resizable window
// without a frame (the application's large windows) a press within a few
// pixels of the window's edge resizes it instead, through the window manager.

#include <QPoint>
#include <QRect>
#include <QWidget>

class WindowSurfaces;

class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    WindowDragArea(QWidget *content, bool claimAllClicks, QWidget *parent = nullptr);
    // The window system's layer that hands drags to the window manager; none:
    // a move follows the pointer here and a resize goes through the toolkit.
    void setWindowSurfaces(WindowSurfaces *surfaces) { m_surfaces = surfaces; }

    bool claimAllClicks() const { return m_claimAllClicks; }
    void setClaimAllClicks(bool claim);
    QWidget *content() const { return m_content; }
    // Replaces the content in place.
    void setContent(QWidget *content);

    static constexpr int kResizeMargin = 6;
    // How far the pointer moves with the button held before the window
    // manager is asked to move or resize the window.
    static constexpr int kSystemDragDistance = 3;
    // The edges of a window of this size that a point in it lies within
    // margin of.
    static Qt::Edges resizeEdgesAt(QPoint point, QSize size, int margin);

Q_SIGNALS:
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Where a press at a global point resizes the window: none unless the
    // window is a resizable one without a frame.
    Qt::Edges resizeEdges(QPoint global) const;
    void showResizeCursor(Qt::Edges edges);
    // Hands the drag to the window manager, the window first following what
    // the pointer moved since the press; false without a window manager.
    bool startSystemDrag(QPoint moved);

    QWidget *m_content = nullptr;
    Qt::Edges m_hoverEdges;
    bool m_claimAllClicks = false;
    bool m_pressed = false;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
    QRect m_geometryAtPress;
    Qt::Edges m_systemEdges;
    bool m_systemPending = false; // pressed; the window manager not asked yet
    WindowSurfaces *m_surfaces = nullptr;
};
