#include "floatingbar/views/DrawnOutlines.h"

#include "floatingbar/views/SurfaceWindow.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace {
// Repaints of a window come in bursts (an animation's frames): its outline
// follows them at most this long after the first one.
constexpr int kOutlineSettleMs = 60;
// Windows larger than this (the desktop window) keep the outline of their
// size: only showing and resizing change it.
constexpr int kLargeWindowPixels = 700 * 700;

// QWidget makes and lets go of its native window in protected members; this
// names them so that a window's native window can be made anew.
class NativeWindowRemaker : public QWidget {
public:
    // Made at the screen's depth: Qt makes a window with a transparent
    // background at depth 32 (an ARGB visual), whose transparent pixels the
    // X server and xwd show black over its whole rectangle, shaped or not;
    // the attribute stays on for how Qt paints the window.
    static void remakeOpaque(QWidget *window)
    {
        void (QWidget::*destroyNative)(bool, bool) = &NativeWindowRemaker::destroy;
        void (QWidget::*createNative)(WId, bool, bool) = &NativeWindowRemaker::create;
        window->setAttribute(Qt::WA_TranslucentBackground, false);
        if (window->testAttribute(Qt::WA_WState_Created))
            (window->*destroyNative)(true, true);
        (window->*createNative)(0, true, true);
        window->setAttribute(Qt::WA_TranslucentBackground, true);
    }
};
} // namespace

DrawnOutlines::DrawnOutlines(WindowSurfaces &surfaces, QObject *parent) : QObject(parent), m_surfaces(surfaces)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kOutlineSettleMs);
    connect(&m_timer, &QTimer::timeout, this, &DrawnOutlines::reshapePending);
    if (qApp)
        qApp->installEventFilter(this);
    // Windows with a transparent background made before this.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_TranslucentBackground) && !window->isVisible())
            makeOpaqueNative(window);
}

DrawnOutlines::~DrawnOutlines()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool DrawnOutlines::hasOpaqueNative(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return window->testAttribute(Qt::WA_WState_Created) && handle && !handle->format().hasAlpha();
}

void DrawnOutlines::makeOpaqueNative(QWidget *window)
{
    if (!window->isWindow() || window->windowType() == Qt::Desktop || hasOpaqueNative(window))
        return;
    NativeWindowRemaker::remakeOpaque(window);
}

bool DrawnOutlines::keepsOutlineOf(const QWidget *window)
{
    return window && window->isWindow() && window->isVisible() && window->testAttribute(Qt::WA_TranslucentBackground)
        && window->testAttribute(Qt::WA_WState_Created);
}

bool DrawnOutlines::isTrayIconWindow(const QWidget *window)
{
    // Qt's window for the status icon, which the system tray embeds: the
    // tray draws its own background beneath it and Qt draws the icon's
    // transparent pixels over that. Made at the screen's depth and shaped,
    // its corners read black in a tray that gives no ARGB visual.
    return window->objectName() == QLatin1String("QSystemTrayIconSys");
}

bool DrawnOutlines::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::UpdateRequest && type != QEvent::Polish
        && type != QEvent::Paint)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow() || window->windowType() == Qt::Desktop || isTrayIconWindow(window))
        return false;
    // Every window of the program, before it is mapped.
    if (type == QEvent::Show)
        m_surfaces.useScreenColormap(quintptr(window->winId()));
    if (!window->testAttribute(Qt::WA_TranslucentBackground))
        return false;
    // Before its first showing (its polish comes before it is mapped, and
    // after Qt made its native window) the window gets its native window at
    // the screen's depth.
    if (type == QEvent::Polish) {
        makeOpaqueNative(window);
        return false;
    }
    // Its pixels start clear at each paint, as Qt clears only a window with
    // an alpha channel: what it draws half transparent is drawn over black,
    // not over what it drew before.
    if (type == QEvent::Paint) {
        if (hasOpaqueNative(window)) {
            QPainter painter(window);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                painter.fillRect(r, Qt::transparent);
        }
        return false;
    }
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
    // Not started again while it runs: a window that animates without end
    // (a pulsing badge) gets its outline while it does.
    if (!m_timer.isActive())
        m_timer.start();
}

void DrawnOutlines::reshapePending()
{
    const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<QWidget> &window : pending)
        if (window)
            reshape(window);
}

QRegion DrawnOutlines::drawnOutlineOf(const QWidget *window)
{
    // The whole window at its place: a render of a window with a mask would
    // start at the mask's top left and shift the outline there.
    QImage picture = surfacewindow::clearPicture(window);
    const_cast<QWidget *>(window)->render(&picture, QPoint(), QRegion(window->rect()),
                                          QWidget::DrawChildren | QWidget::IgnoreMask);
    QRegion outline = surfacewindow::drawnRegion(picture);
    if (!window->mask().isEmpty())
        outline &= surfacewindow::devicePixels(window->mask(), window->devicePixelRatioF());
    return outline;
}

void DrawnOutlines::reshape(QWidget *window, bool again)
{
    // A window that shapes itself (the bar, the island, the glow) keeps its own outline.
    if (!keepsOutlineOf(window) || surfacewindow::shapesItself(window))
        return;
    const quintptr id = quintptr(window->winId());
    const QRegion outline = drawnOutlineOf(window);
    const auto given = m_given.constFind(id);
    if (!again && given != m_given.constEnd() && *given == outline)
        return;
    m_given.insert(id, outline);
    m_surfaces.setBoundingRegion(id, outline);
}

#include "moc_DrawnOutlines.cpp"
