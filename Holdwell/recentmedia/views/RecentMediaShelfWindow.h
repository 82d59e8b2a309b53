#pragma once
// The shelf's panel: a frameless window titled "Recent media" that stays
// above other windows on every desktop, never takes the focus, and paints a
// column of tiles (first on top) on a clear background. It shows what the
// window controller gives it (RecentMediaShelfPanel) and turns the mouse on
// a tile into the tile's decisions (RecentMediaTileModel): hover and the
// dismiss button, the swipe, the drag out of the program, a click (the
// save-to-project menu) and a right click (the preview).
//
// Thumbnails are made on a worker (at most twice the tile's size in device
// pixels); the placeholder shows meanwhile. The window's outline is what it
// paints (DrawnOutlines), so its clear corners do not show black.

#include "Holdwell/recentmedia/RecentMediaShelfPanel.h"
#include "Holdwell/recentmedia/RecentMediaTileModel.h"
#include "Holdwell/recentmedia/views/DragSourceBridge.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

class ClipboardProjectsHub;
class MotionPreference;
class QVariantAnimation;
class WindowSurfaces;

class RecentMediaShelfWindow : public QWidget, public RecentMediaShelfPanel {
    Q_OBJECT

public:
    struct Services {
        ClipboardProjectsHub &hub;
        Scheduler &scheduler;
        ScreenProvider &screens;
        WindowSurfaces *surfaces = nullptr; // none: no outline or all-desktops hint
    };

    explicit RecentMediaShelfWindow(Services services, QWidget *parent = nullptr);
    ~RecentMediaShelfWindow() override;

    // RecentMediaShelfPanel
    bool isVisible() const override { return QWidget::isVisible(); }
    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    void orderFront() override;
    void orderOut() override;
    void setItems(const QList<ClipboardItem> &items, bool animate, std::function<void()> done) override;

    QList<ClipboardItem> items() const { return m_items; }
    RecentMediaTileModel *tile(const QUuid &id) const { return m_tiles.value(id); }
    // The item whose preview or menu is open: its border is bright.
    void setActiveIDs(const QSet<QUuid> &ids);
    // A touchpad swipe update, for the tile it names.
    void swipe(const MediaTileSwipeUpdate &update);
    // The thumbnail shown (none while loading or without one).
    QImage thumbnail(const QUuid &id) const { return m_thumbnails.value(id); }
    // A tile's rectangle in the window (y down).
    QRectF tileRect(int index) const;

Q_SIGNALS:
    // The item leaves the shelf (its dismiss button, a swipe, a drop, a save).
    void dismissRequested(const QUuid &id);
    // The preview and menu close if they show this item.
    void closePanelsFor(const QUuid &id);
    // A click on a tile: the save-to-project menu opens or closes.
    void tileClicked(const ClipboardItem &item);
    // A right click on a tile: the preview opens or closes.
    void previewToggled(const ClipboardItem &item, const QImage &thumbnail);
    // The first paint after the window was shown.
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int tileAt(QPointF point) const;
    void loadThumbnail(const ClipboardItem &item);
    void updateHover(QPointF point);
    void animateOffsets();

    ClipboardProjectsHub &m_hub;
    Scheduler &m_scheduler;
    ScreenProvider &m_screens;
    WindowSurfaces *m_surfaces;
    QList<ClipboardItem> m_items;
    QHash<QUuid, RecentMediaTileModel *> m_tiles; // children
    QHash<QUuid, QImage> m_thumbnails;
    QSet<QUuid> m_loading;
    QHash<QUuid, double> m_shownOffsets; // what is drawn while an offset animates
    QSet<QUuid> m_entering;
    QSet<QUuid> m_active;
    double m_enterProgress = 1;
    QVariantAnimation *m_enter = nullptr;
    QVariantAnimation *m_offsets = nullptr;
    std::function<void()> m_enterDone;
    DragSourceBridge m_bridge;
    // The press on a tile.
    int m_pressed = -1;
    QPointF m_pressAt; // global
    QPointF m_pressLocal;
    bool m_pressOnDismiss = false;
    bool m_dragged = false;
    bool m_paintedOnce = false;
    QUuid m_dragTile; // the tile a drag out started from
};
