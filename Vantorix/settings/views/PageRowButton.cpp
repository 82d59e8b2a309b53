#include "settings/views/PageRowButton.h"

void PageRowButton::mousePressEvent(QMouseEvent *event)
{
    setUpdatesEnabled(false);
    QAbstractButton::mousePressEvent(event);
    setUpdatesEnabled(true);
}

void PageRowButton::mouseReleaseEvent(QMouseEvent *event)
{
    setUpdatesEnabled(false);
    QAbstractButton::mouseReleaseEvent(event);
    setUpdatesEnabled(true);
}

#include "moc_PageRowButton.cpp"
