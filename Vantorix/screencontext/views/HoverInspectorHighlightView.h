#pragma once
// The hover inspector's overlay content: a frame around the element under the
// pointer, with its role and application, on a screen of the given frame
// (window-system coordinates). Paints only; the manager decides. It draws the
// frame's line and the role's tag and nothing inside the frame, so a window
// shaped to outline() shows the element itself unhidden.

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

class HoverInspectorManager;

class HoverInspectorHighlightView : public QWidget {
    Q_OBJECT
public:
    HoverInspectorHighlightView(HoverInspectorManager &inspector, const QRect &screenFrame, QWidget *parent = nullptr);
    void setScreenFrame(const QRect &screenFrame);
    // The highlighted rectangle in this view's coordinates; empty when none.
    QRectF highlight() const;
    // What the view draws (the frame's line and the tag), in its coordinates;
    // empty when it draws nothing. Nothing of it lies over the panel.
    QRegion outline() const;
    // The inspector's own panel: while it shows, the frame and the tag leave
    // out the panel's place, so the panel's text stays readable beneath an
    // overlay that stands above every window.
    void setPanel(QWidget *panel);

Q_SIGNALS:
    // The highlight moved (after the repaint it asked for), or the view was shown.
    void outlineChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tag with the role above the frame `frame`.
    QRectF tagRect(const QRectF &frame) const;
    // The panel's place (its window manager's frame too) in this view's
    // coordinates; empty while it is not shown.
    QRect panelRect() const;

    HoverInspectorManager &m_inspector;
    QRect m_screenFrame;
    QRectF m_painted;
    QPointer<QWidget> m_panel;
};
