#include "floatingbar/FloatingChatPanel.h"

void FloatingChatPanel::beginPotentialDrag()
{
    m_dragStartFrame = frame();
    m_didFireDragStart = false;
}

void FloatingChatPanel::checkDragStarted()
{
    if (m_didFireDragStart || !m_dragStartFrame)
        return;
    if (frame().topLeft() == m_dragStartFrame->topLeft())
        return;
    m_didFireDragStart = true;
    if (onDragStart)
        onDragStart();
}

void FloatingChatPanel::endDrag(QPointF point)
{
    if (!m_dragStartFrame)
        return;
    if (onDragEnd)
        onDragEnd(point);
    m_dragStartFrame.reset();
    m_didFireDragStart = false;
}

void FloatingChatPanel::frameWillChange(const QRectF &newFrame, bool primaryButtonDown)
{
    if (!m_dragStartFrame || m_didFireDragStart || !primaryButtonDown)
        return;
    const QRectF current = frame();
    if (newFrame.x() == current.x() && newFrame.y() == current.y())
        return;
    m_didFireDragStart = true;
    if (onDragStart)
        onDragStart();
}

void FloatingChatPanel::mousePressed()
{
    m_dragStartFrame = frame();
}

void FloatingChatPanel::mouseReleased(QPointF pointer)
{
    endDrag(pointer);
}
