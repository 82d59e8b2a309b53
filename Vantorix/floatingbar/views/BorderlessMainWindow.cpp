#include "floatingbar/views/BorderlessMainWindow.h"

#include <QLayout>

BorderlessMainWindow::BorderlessMainWindow(QWidget *widget, bool owned, ScreenProvider &screens, bool translucent)
    : WidgetWindow(widget, owned, screens)
{
    if (!widget)
        return;
    // An ordinary window of the normal level: no stay-on-top, no tool window,
    // and without a frame the window manager still offers resizing and
    // minimising.
    widget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The window's size is the window manager's and the user's: the content
    // sets no minimum (or maximum) of its own.
    if (QLayout *layout = widget->layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    widget->setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent)
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
}

#include "moc_BorderlessMainWindow.cpp"
