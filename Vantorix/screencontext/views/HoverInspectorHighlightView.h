#pragma once
// The hover inspector's overlay content: a frame around the element under the
// pointer, with its role and application, on a screen of the given frame
// (window-system coordinates). Paints only; the manager decides.

#include <QRect>
#include <QWidget>

class HoverInspectorManager;

class HoverInspectorHighlightView : public QWidget {
    Q_OBJECT
public:
    HoverInspectorHighlightView(HoverInspectorManager &inspector, const QRect &screenFrame, QWidget *parent = nullptr);
    void setScreenFrame(const QRect &screenFrame);
    // The highlighted rectangle in this view's coordinates; empty when none.
    QRectF highlight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    HoverInspectorManager &m_inspector;
    QRect m_screenFrame;
    QRectF m_painted;
};
