#include "Holdwell/recentmedia/views/RecentMediaPreviewController.h"

#include "Holdwell/recentmedia/views/RecentMediaPreviewPanel.h"
#include "Holdwell/store/views/FilePreviews.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

RecentMediaPreviewController::RecentMediaPreviewController(ScreenProvider &screens, WindowSurfaces *surfaces,
                                                           std::function<std::optional<QRectF>()> visibleShelf,
                                                           QObject *parent)
    : QObject(parent), m_screens(screens), m_surfaces(surfaces), m_visibleShelf(std::move(visibleShelf))
{}

RecentMediaPreviewController::~RecentMediaPreviewController()
{
    delete m_panel;
}

void RecentMediaPreviewController::toggle(const ClipboardItem &item, const QImage &thumbnail)
{
    if (m_active && *m_active == item.id) {
        close();
        return;
    }
    close();
    m_active = item.id;
    Q_EMIT activeItemIdChanged();
    const quint64 generation = ++m_generation;
    QPointer<RecentMediaPreviewController> self(this);
    auto future = QtConcurrent::run(&FilePreviews::readers(),
                                    [item, thumbnail] { return RecentMediaPreviewContent::load(item, thumbnail); });
    future.then(this, [self, generation](const RecentMediaPreviewContent &content) {
        // Closed, replaced or shown without it meanwhile: nothing to show.
        if (!self || generation != self->m_generation)
            return;
        self->show(content);
    });
    // A file that takes longer to read (a slow or stuck disk) is shown by
    // what is known without reading it; its late content is dropped.
    QTimer::singleShot(FilePreviews::kPreviewDeadlineMs, this, [this, generation, item, thumbnail] {
        if (generation != m_generation || m_panel)
            return;
        ++m_generation;
        show(RecentMediaPreviewContent::unread(item, thumbnail));
    });
}

void RecentMediaPreviewController::show(const RecentMediaPreviewContent &content)
{
    m_content = content;
    auto *panel = new RecentMediaPreviewPanel(content);
    connect(panel, &RecentMediaPreviewPanel::closeClicked, this, &RecentMediaPreviewController::close);
    const QSizeF size = shelfgeometry::previewSize(content.kind);
    std::optional<ScreenInfo> screen = m_screens.screenUnderPointer();
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen && !m_screens.screens().isEmpty())
        screen = m_screens.screens().first();
    const QRectF work = screen ? screen->visibleFrame : QRectF();
    const QPointF origin = shelfgeometry::previewOrigin(size, work, m_screens.pointer());
    panel->setGeometry(m_screens.space().toWindowSystem(QRectF(origin, size)).toRect());
    panel->show();
    panel->raise();
    if (m_surfaces)
        m_surfaces->setOnAllDesktops(panel->winId());
    m_panel = panel;
    Q_EMIT shown();
}

void RecentMediaPreviewController::close()
{
    ++m_generation;
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (m_active) {
        m_active.reset();
        Q_EMIT activeItemIdChanged();
    }
}

void RecentMediaPreviewController::closeIfShowing(const QUuid &id)
{
    if (m_active && *m_active == id)
        close();
}

std::optional<QRectF> RecentMediaPreviewController::visiblePanelFrame() const
{
    if (!m_panel || !m_panel->isVisible())
        return std::nullopt;
    return m_screens.space().fromWindowSystem(QRectF(m_panel->geometry()));
}

void RecentMediaPreviewController::mouseDown(QPointF point)
{
    if (!m_panel || !m_panel->isVisible())
        return;
    if (QRectF(m_panel->geometry()).contains(point))
        return;
    const QPointF up = m_screens.space().fromWindowSystem(point);
    if (const std::optional<QRectF> shelf = m_visibleShelf ? m_visibleShelf() : std::nullopt;
        shelf && shelf->contains(up))
        return;
    close();
}

#include "moc_RecentMediaPreviewController.cpp"
