#pragma once
// The shelf's save-to-project menu: at most one floating menu beside the
// shelf, for one item, that saves it to one of the user's projects or to a
// project made on the spot. A click on a tile toggles it; Escape, a click
// anywhere outside it and the shelf, a save and the item leaving close it.
// While open it holds the keyboard (an X grab) so the user can type a new
// project's name without the application in front losing its focus.
//
// A project made for item A that finishes after the menu moved to item B
// saves A and leaves B's menu open: only the menu it was made from closes.
// GUI thread only.

#include "Holdwell/recentmedia/views/RecentMediaProjectMenu.h"
#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/ScreenProvider.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

class WindowSurfaces;

class RecentMediaProjectMenuController : public QObject {
    Q_OBJECT

public:
    RecentMediaProjectMenuController(ClipboardProjectsHub &hub, ScreenProvider &screens, WindowSurfaces *surfaces,
                                     std::function<std::optional<QRectF>()> visibleShelf, QObject *parent = nullptr);
    ~RecentMediaProjectMenuController() override;

    std::optional<QUuid> activeItemId() const { return m_active; }
    void toggle(const ClipboardItem &item);
    void close();
    void closeIfShowing(const QUuid &id);
    // A left or right button pressed at a point (the window system's
    // coordinates): outside the menu and the shelf it closes the menu.
    void mouseDown(QPointF point);
    RecentMediaProjectMenu *menu() const { return m_menu; }

Q_SIGNALS:
    void activeItemIdChanged();
    void shown();

private:
    ClipboardProjectsHub &m_hub;
    ScreenProvider &m_screens;
    WindowSurfaces *m_surfaces;
    std::function<std::optional<QRectF>()> m_visibleShelf;
    std::optional<QUuid> m_active;
    QPointer<RecentMediaProjectMenu> m_menu;
};
