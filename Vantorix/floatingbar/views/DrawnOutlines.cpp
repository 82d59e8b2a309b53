#include "floatingbar/views/DrawnOutlines.h"

#include "floatingbar/views/SurfaceWindow.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

namespace {
// Repaints of a window come in bursts (an animation's frames): its outline
// follows them this long after the last one.
constexpr int kOutlineSettleMs = 60;
// Windows larger than this (the desktop window) keep the outline of their
// size: only showing and resizing change it.
constexpr int kLargeWindowPixels = 700 * 700;
} // namespace

DrawnOutlines::DrawnOutlines(WindowSurfaces &surfaces, QObject *parent) : QObject(parent), m_surfaces(surfaces)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kOutlineSettleMs);
    connect(&m_timer, &QTimer::timeout, this, &DrawnOutlines::reshapePending);
    if (qApp)
        qApp->installEventFilter(this);
    QPointer<DrawnOutlines> self(this);
    m_surfaces.watchCompositingManager([self] {
        // Queued: the owner's change is announced before the manager has
        // taken the screen (or after it let go).
        if (self)
            QMetaObject::invokeMethod(self.data(), &DrawnOutlines::reshapeAll, Qt::QueuedConnection);
    });
}

DrawnOutlines::~DrawnOutlines()
{
    m_surfaces.watchCompositingManager({});
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DrawnOutlines::keepsOutlineOf(const QWidget *window)
{
    return window && window->isWindow() && window->isVisible() && window->testAttribute(Qt::WA_TranslucentBackground)
        && window->testAttribute(Qt::WA_WState_Created);
}

bool DrawnOutlines::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::UpdateRequest)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || !window->testAttribute(Qt::WA_TranslucentBackground))
        return false;
    // A window that shapes itself (the bar, the island, the glow) keeps its
    // own outline while the compositing manager stays as it is.
    if (surfacewindow::shapesItself(window))
        return false;
    if (type == QEvent::UpdateRequest && window->width() * window->height() > kLargeWindowPixels)
        return false;
    schedule(window);
    return false;
}

void DrawnOutlines::schedule(QWidget *window)
{
    if (!m_pending.contains(window))
        m_pending.append(window);
    m_timer.start();
}

void DrawnOutlines::reshapePending()
{
    const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<QWidget> &window : pending)
        if (window)
            reshape(window);
}

void DrawnOutlines::reshape(QWidget *window, bool again)
{
    if (!keepsOutlineOf(window))
        return;
    const quintptr id = quintptr(window->winId());
    if (m_surfaces.hasCompositingManager()) {
        if (m_given.remove(id) > 0 || surfacewindow::shapesItself(window))
            m_surfaces.clearBoundingRegion(id);
        return;
    }
    QImage picture = surfacewindow::clearPicture(window);
    window->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRegion outline = surfacewindow::drawnRegion(picture);
    const auto given = m_given.constFind(id);
    if (!again && given != m_given.constEnd() && *given == outline)
        return;
    m_given.insert(id, outline);
    m_surfaces.setBoundingRegion(id, outline);
}

void DrawnOutlines::reshapeAll()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        reshape(window, true);
}

#include "moc_DrawnOutlines.cpp"
