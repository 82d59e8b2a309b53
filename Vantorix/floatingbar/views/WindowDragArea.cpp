#include "floatingbar/views/WindowDragArea.h"

#include "floatingbar/views/FloatingChatWindow.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QMouseEvent>
#include <QWindow>
#include <QVBoxLayout>

WindowDragArea::WindowDragArea(QWidget *content, bool claimAllClicks, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Hovering shows the resize cursor at a resizable window's edges.
    setMouseTracking(true);
    setContent(content);
    setClaimAllClicks(claimAllClicks);
}

void WindowDragArea::setClaimAllClicks(bool claim)
{
    m_claimAllClicks = claim;
    if (m_content)
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, claim);
}

void WindowDragArea::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) {
        layout()->addWidget(m_content);
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, m_claimAllClicks);
    }
}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    auto *panel = qobject_cast<FloatingChatWindow *>(window());
    m_pressed = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_windowAtPress = window()->pos();
    m_geometryAtPress = window()->geometry();
    // Any other window is resized or moved by the window manager, as by its
    // frame, once the pointer has moved: asked on the press itself, a quick
    // click's release can reach us before the window manager starts, which
    // then holds the pointer and the keyboard waiting for a release that
    // never comes.
    m_systemEdges = panel ? Qt::Edges() : resizeEdges(m_pressGlobal);
    m_systemPending = !panel && window()->windowHandle();
    if (panel) {
        panel->beginPotentialDrag();
        if (panel->onPotentialDragBegin)
            panel->onPotentialDragBegin();
    }
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        showResizeCursor(resizeEdges(event->globalPosition().toPoint()));
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_systemPending) {
        if (moved.manhattanLength() < kSystemDragDistance) {
            event->accept();
            return;
        }
        m_systemPending = false;
        if (startSystemDrag(moved)) {
            m_pressed = false;
            event->accept();
            return;
        }
        // No window manager to ask: the window follows the pointer here.
    }
    const QPoint target = m_windowAtPress + moved;
    if (auto *panel = qobject_cast<FloatingChatWindow *>(window()))
        panel->dragTo(target);
    else
        window()->move(target);
    event->accept();
}

bool WindowDragArea::startSystemDrag(QPoint moved)
{
    QWidget *w = window();
    // Told where the press was, the window manager makes the window catch up
    // with the pointer.
    const QPoint pressed = (QPointF(m_pressGlobal) * w->devicePixelRatioF()).toPoint();
    if (m_surfaces && m_surfaces->startWindowDrag(w->winId(), pressed, m_systemEdges))
        return true;
    if (!m_systemEdges)
        return false; // the window follows the pointer here
    // Resized through the toolkit, from where the pointer is now: the window
    // first takes what the pointer moved since the press.
    QWindow *handle = w->windowHandle();
    if (!handle)
        return false;
    QRect g = m_geometryAtPress;
    if (m_systemEdges & Qt::LeftEdge)
        g.setLeft(g.left() + moved.x());
    if (m_systemEdges & Qt::RightEdge)
        g.setRight(g.right() + moved.x());
    if (m_systemEdges & Qt::TopEdge)
        g.setTop(g.top() + moved.y());
    if (m_systemEdges & Qt::BottomEdge)
        g.setBottom(g.bottom() + moved.y());
    const QSize size = g.size().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
    if (m_systemEdges & Qt::LeftEdge)
        g.setLeft(g.right() + 1 - size.width());
    else
        g.setWidth(size.width());
    if (m_systemEdges & Qt::TopEdge)
        g.setTop(g.bottom() + 1 - size.height());
    else
        g.setHeight(size.height());
    w->setGeometry(g);
    return handle->startSystemResize(m_systemEdges);
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    m_systemPending = false;
    if (auto *panel = qobject_cast<FloatingChatWindow *>(window()))
        panel->endDrag(panel->pointerInSpace(event->globalPosition().toPoint()));
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_systemPending = false;
    Q_EMIT doubleClicked();
    event->accept();
}

Qt::Edges WindowDragArea::resizeEdgesAt(QPoint point, QSize size, int margin)
{
    Qt::Edges edges;
    if (point.x() < 0 || point.y() < 0 || point.x() >= size.width() || point.y() >= size.height())
        return edges;
    if (point.x() < margin)
        edges |= Qt::LeftEdge;
    else if (point.x() >= size.width() - margin)
        edges |= Qt::RightEdge;
    if (point.y() < margin)
        edges |= Qt::TopEdge;
    else if (point.y() >= size.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::Edges WindowDragArea::resizeEdges(QPoint global) const
{
    const QWidget *w = window();
    const bool resizable = w->windowType() == Qt::Window && w->windowFlags().testFlag(Qt::FramelessWindowHint)
        && w->minimumSize() != w->maximumSize() && !w->isMaximized() && !w->isFullScreen();
    return resizable ? resizeEdgesAt(w->mapFromGlobal(global), w->size(), kResizeMargin) : Qt::Edges();
}

void WindowDragArea::showResizeCursor(Qt::Edges edges)
{
    if (edges == m_hoverEdges)
        return;
    m_hoverEdges = edges;
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
}

#include "moc_WindowDragArea.cpp"
