#include "Holdwell/recentmedia/views/RecentMediaProjectMenuController.h"

#include "Holdwell/recentmedia/RecentMediaLogging.h"
#include "Holdwell/recentmedia/ShelfGeometry.h"
#include "Holdwell/recentmedia/views/RecentMediaProjectMenu.h"

#include "platform/desktop/WindowSurfaces.h"

RecentMediaProjectMenuController::RecentMediaProjectMenuController(ClipboardProjectsHub &hub, ScreenProvider &screens,
                                                                   WindowSurfaces *surfaces,
                                                                   std::function<std::optional<QRectF>()> visibleShelf,
                                                                   QObject *parent)
    : QObject(parent), m_hub(hub), m_screens(screens), m_surfaces(surfaces), m_visibleShelf(std::move(visibleShelf))
{}

RecentMediaProjectMenuController::~RecentMediaProjectMenuController()
{
    delete m_menu;
}

void RecentMediaProjectMenuController::toggle(const ClipboardItem &item)
{
    if (m_active && *m_active == item.id) {
        close();
        return;
    }
    close();
    auto *menu = new RecentMediaProjectMenu(item, m_hub);
    QPointer<RecentMediaProjectMenu> opened(menu);
    // Only the menu the request came from closes (not one opened since).
    connect(menu, &RecentMediaProjectMenu::closeRequested, this, [this, opened] {
        if (opened && m_menu == opened)
            close();
    });
    const double height = shelfgeometry::menuHeight(menu->fittingHeight());
    const QPointF pointer = m_screens.pointer();
    std::optional<ScreenInfo> screen = m_screens.screenUnderPointer();
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen && !m_screens.screens().isEmpty())
        screen = m_screens.screens().first();
    const QRectF work = screen ? screen->visibleFrame : QRectF();
    const QPointF origin = shelfgeometry::menuOrigin(height, work, m_visibleShelf ? m_visibleShelf() : std::nullopt,
                                                     pointer);
    const QRectF frame(origin, QSizeF(shelfgeometry::kMenuWidth, height));
    menu->setGeometry(m_screens.space().toWindowSystem(frame).toRect());
    m_menu = menu;
    m_active = item.id;
    menu->open();
    if (m_surfaces)
        m_surfaces->setOnAllDesktops(menu->winId());
    Q_EMIT activeItemIdChanged();
    Q_EMIT shown();
}

void RecentMediaProjectMenuController::close()
{
    if (m_menu) {
        RecentMediaProjectMenu *menu = m_menu;
        m_menu = nullptr;
        menu->releaseKeyboard();
        menu->hide();
        // A creation still running finishes on its own; the window goes once
        // the event loop is back.
        menu->deleteLater();
    }
    if (m_active) {
        m_active.reset();
        Q_EMIT activeItemIdChanged();
    }
}

void RecentMediaProjectMenuController::closeIfShowing(const QUuid &id)
{
    if (m_active && *m_active == id)
        close();
}

void RecentMediaProjectMenuController::mouseDown(QPointF point)
{
    if (!m_menu || !m_menu->isVisible())
        return;
    if (QRectF(m_menu->geometry()).contains(point))
        return;
    const QPointF up = m_screens.space().fromWindowSystem(point);
    if (const std::optional<QRectF> shelf = m_visibleShelf ? m_visibleShelf() : std::nullopt;
        shelf && shelf->contains(up))
        return;
    close();
}

#include "moc_RecentMediaProjectMenuController.cpp"
