#include "floatingbar/views/WindowDragArea.h"

#include "floatingbar/views/FloatingChatWindow.h"

#include <QMouseEvent>
#include <QWindow>
#include <QVBoxLayout>

WindowDragArea::WindowDragArea(QWidget *content, bool claimAllClicks, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    // Any other window is moved by the window manager, as by a title bar;
    // where it cannot move windows (no window manager) the window follows
    // the pointer here.
    if (!panel && window()->windowHandle() && window()->windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    m_pressed = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_windowAtPress = window()->pos();
    if (panel) {
        panel->beginPotentialDrag();
        if (panel->onPotentialDragBegin)
            panel->onPotentialDragBegin();
    }
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint target = m_windowAtPress + (event->globalPosition().toPoint() - m_pressGlobal);
    if (auto *panel = qobject_cast<FloatingChatWindow *>(window()))
        panel->dragTo(target);
    else
        window()->move(target);
    event->accept();
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (auto *panel = qobject_cast<FloatingChatWindow *>(window()))
        panel->endDrag(panel->pointerInSpace(event->globalPosition().toPoint()));
    event->accept();
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    if (onDoubleClick)
        onDoubleClick();
    event->accept();
}
