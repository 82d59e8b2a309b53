#pragma once
// The media bar's content: a row of tiles of the history's recent images and
// files, the one under the pointer (or chosen with Left and Right) grown and
// its neighbours half as much; a click or Return pastes the item, a drag
// takes it out. 140 high, as wide as its tiles up to the screen's width less
// 40, in the middle of a wider window; a longer row scrolls (the wheel, or the arrow keys bringing the chosen
// tile to the middle). Sizes and keyboard scrolling move on a spring. It
// only paints its model (MediaBarModel) and hands it the user's input.

#include "clipboard/views/MediaBarModel.h"
#include "clipboard/views/SpringMotion.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

class MediaBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 140;
    static constexpr int kSlotWidth = 90;
    static constexpr int kSlotHeight = 100;
    static constexpr int kSpacing = 12;

    // Without a drag in the sources the bar drags the item itself (its file
    // or its image).
    MediaBarView(MediaBarModel::Sources sources, int screenWidth, QWidget *parent = nullptr);

    MediaBarModel &model() { return *m_model; }
    // The slot of a tile in the widget, after scrolling; the row never moves
    // as tiles grow.
    QRect slotRect(int index) const;
    // The bar's rounded body in the widget, above its bottom space, in the
    // middle of the widget's width.
    QRect barRect() const;
    QSize sizeHint() const override;
    // The side a tile is drawn at now, on its way to the model's size.
    double shownTileSize(int index) const;
    // How far the row is scrolled, in points from its start.
    double scrollOffset() const { return m_offset.value(); }
    double maxScrollOffset() const;
    bool isAnimating() const { return m_frame.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int tileAt(QPoint position) const;
    QImage thumbnail(const ClipboardItem &item);
    void updateWidth();
    void followModel();
    void scrollToCentre(int index);
    void animate();
    void stepAnimations();
    int contentWidth() const;
    int barWidth() const;
    bool dragOut(const ClipboardItem &item);

    MediaBarModel *m_model;
    int m_screenWidth;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_backgroundPress = false; // a press beside the tiles, which moves the window
    QPointF m_pressAt;
    QHash<QUuid, QImage> m_thumbnails;
    QHash<QUuid, SpringMotion> m_sizes;
    QList<QUuid> m_ids;
    SpringMotion m_offset;
    QTimer m_frame;
    QElapsedTimer m_sinceFrame;
};
