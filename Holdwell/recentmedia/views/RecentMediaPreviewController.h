#pragma once
// The shelf's preview: at most one floating panel that shows an item larger
// than its tile (the picture, the beginning of a text file in a monospaced
// view, or a file's path), beside the shelf. A right click on a tile toggles
// it; the close button, a click anywhere outside it and the shelf, the item
// leaving and the shelf presenting nothing close it.
//
// What the panel shows (and so its size) is read on a worker: a text file is
// read up to 512000 bytes there, never on the GUI thread. An answer for an
// item whose preview was closed or replaced meanwhile is dropped (a
// generation number). GUI thread only.

#include "Holdwell/recentmedia/RecentMediaPreviewContent.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/ScreenProvider.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class QWidget;
class WindowSurfaces;

class RecentMediaPreviewController : public QObject {
    Q_OBJECT

public:
    RecentMediaPreviewController(ScreenProvider &screens, WindowSurfaces *surfaces,
                                 std::function<std::optional<QRectF>()> visibleShelf, QObject *parent = nullptr);
    ~RecentMediaPreviewController() override;

    std::optional<QUuid> activeItemId() const { return m_active; }
    // Closes the preview of this item, else opens one (closing another first).
    void toggle(const ClipboardItem &item, const QImage &thumbnail);
    void close();
    void closeIfShowing(const QUuid &id);
    std::optional<QRectF> visiblePanelFrame() const;
    // A left or right button pressed at a point (the window system's
    // coordinates), anywhere on the desktop: outside the panel and the shelf
    // it closes the preview.
    void mouseDown(QPointF point);
    // The panel, while one is open and its content has arrived.
    QWidget *panel() const { return m_panel; }
    // The content shown (for the panel's checks).
    const RecentMediaPreviewContent &content() const { return m_content; }

Q_SIGNALS:
    void activeItemIdChanged();
    // The panel is shown with its content.
    void shown();

private:
    void show(const RecentMediaPreviewContent &content);

    ScreenProvider &m_screens;
    WindowSurfaces *m_surfaces;
    std::function<std::optional<QRectF>()> m_visibleShelf;
    std::optional<QUuid> m_active;
    quint64 m_generation = 0;
    QPointer<QWidget> m_panel;
    RecentMediaPreviewContent m_content;
};
