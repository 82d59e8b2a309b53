#include "floatingbar/views/WidgetWindow.h"

#include "floatingbar/views/SurfaceWindow.h"

#include "platform/ScreenProvider.h"

#include <QCloseEvent>
#include <QEvent>

WidgetWindow::WidgetWindow(QWidget *widget, bool owned, ScreenProvider &screens)
    : m_widget(widget), m_owned(owned), m_screens(screens)
{
    if (m_widget)
        m_widget->installEventFilter(this);
}

WidgetWindow::~WidgetWindow()
{
    if (!m_widget)
        return;
    m_widget->removeEventFilter(this);
    if (m_owned) {
        m_widget->hide();
        m_widget->deleteLater();
    }
}

QRectF WidgetWindow::frame() const
{
    return m_widget ? surfacewindow::fromWindowSystem(m_screens.space(), m_widget->geometry()) : QRectF();
}

void WidgetWindow::setFrame(const QRectF &f)
{
    if (!m_widget)
        return;
    const QRect geometry = surfacewindow::toWindowSystem(m_screens.space(), f);
    // Qt and the window manager would otherwise keep the window at its minimum.
    if (m_minimum.isValid())
        m_widget->setMinimumSize(m_minimum.boundedTo(geometry.size()));
    m_widget->setGeometry(geometry);
}

void WidgetWindow::setMinimumContentSize(const QSizeF &size)
{
    m_minimum = size.toSize();
    if (!m_widget)
        return;
    // A window already shown smaller keeps its size.
    m_widget->setMinimumSize(m_widget->isVisible() ? m_minimum.boundedTo(m_widget->size()) : m_minimum);
}

bool WidgetWindow::isVisible() const
{
    return m_widget && m_widget->isVisible();
}

void WidgetWindow::orderFrontRegardless()
{
    if (!m_widget)
        return;
    m_widget->show();
    m_widget->raise();
}

void WidgetWindow::orderOut()
{
    if (m_widget)
        m_widget->hide();
}

void WidgetWindow::dispose()
{
    orderOut();
}

void WidgetWindow::setIgnoresMouseEvents(bool ignores)
{
    if (m_widget)
        m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
}

bool WidgetWindow::isOnScreen() const
{
    return isVisible();
}

void WidgetWindow::makeKeyAndOrderFront()
{
    if (!m_widget)
        return;
    // A minimised window comes back as it was before.
    if (m_widget->isMinimized())
        m_widget->setWindowState(m_widget->windowState() & ~Qt::WindowMinimized);
    m_widget->show();
    m_widget->raise();
    m_widget->activateWindow();
}

bool WidgetWindow::isFullScreen() const
{
    return m_widget && m_widget->isFullScreen();
}

bool WidgetWindow::isMinimized() const
{
    return m_widget && m_widget->isMinimized();
}

void WidgetWindow::setLevel(WindowLevel level)
{
    if (!m_widget)
        return;
    const bool above = level != WindowLevel::Normal;
    if (m_widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == above)
        return;
    const bool shown = m_widget->isVisible();
    m_widget->setWindowFlag(Qt::WindowStaysOnTopHint, above);
    if (shown)
        m_widget->show();
}

bool WidgetWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::Close) {
        if (!requestClose()) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_WidgetWindow.cpp"
