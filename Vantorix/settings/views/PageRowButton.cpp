#include "settings/views/PageRowButton.h"

#include "settings/views/FocusRingPaint.h"

#include <QKeyEvent>

PageRowButton::PageRowButton(QWidget *parent) : QAbstractButton(parent)
{
    setProperty("paintsFocusRing", true);
}

void PageRowButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PageRowButton::paintFocusRing(QPainter &p) const
{
    if (focusring::shows(this))
        focusring::paint(p, this, QRectF(rect()), 10);
}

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
