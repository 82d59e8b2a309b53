#include "floatingbar/views/FloatingChatWindow.h"

#include "floatingbar/views/SurfaceWindow.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

FloatingChatWindow::FloatingChatWindow(ScreenProvider &screens, WindowSurfaces &surfaces)
    : m_screens(screens), m_surfaces(surfaces)
{
    setWindowTitle(QStringLiteral("Vantorix Sidebar"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's size is the manager's (a 72-point bubble too), never the
    // expanded content's minimum.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setFrame(v.toRectF()); });
}

FloatingChatWindow::~FloatingChatWindow() = default;

void FloatingChatWindow::setContent(QWidget *content)
{
    m_content = content;
    layout()->addWidget(content);
}

QRectF FloatingChatWindow::frame() const
{
    return surfacewindow::fromWindowSystem(m_screens.space(), geometry());
}

void FloatingChatWindow::setFrame(const QRectF &f)
{
    frameWillChange(f, QGuiApplication::mouseButtons().testFlag(Qt::LeftButton));
    setGeometry(surfacewindow::toWindowSystem(m_screens.space(), f));
}

void FloatingChatWindow::orderFrontRegardless()
{
    const bool first = !testAttribute(Qt::WA_WState_Created) || !QWidget::isVisible();
    show();
    raise();
    if (first)
        m_surfaces.setOnAllDesktops(quintptr(winId()));
}

void FloatingChatWindow::orderOut()
{
    m_animation->stop();
    hide();
}

void FloatingChatWindow::setIgnoresMouseEvents(bool ignores)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
}

bool FloatingChatWindow::isOnScreen() const
{
    return QWidget::isVisible() && m_surfaces.isViewable(quintptr(winId()));
}

void FloatingChatWindow::makeKeyAndOrderFront()
{
    orderFrontRegardless();
    activateWindow();
}

void FloatingChatWindow::animateFrame(const QRectF &target, int durationMs)
{
    m_animation->stop();
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(frame());
    m_animation->setEndValue(target);
    m_animation->start();
}

void FloatingChatWindow::showMode(bool expanded)
{
    Q_EMIT modeShown(expanded);
}

void FloatingChatWindow::dragTo(const QPoint &topLeft)
{
    if (!m_movable)
        return;
    const QRect g(topLeft, size());
    frameWillChange(surfacewindow::fromWindowSystem(m_screens.space(), g), true);
    move(topLeft);
}

QPointF FloatingChatWindow::pointerInSpace(const QPoint &global) const
{
    return m_screens.space().fromWindowSystem(QPointF(global));
}

void FloatingChatWindow::mousePressEvent(QMouseEvent *event)
{
    mousePressed();
    QWidget::mousePressEvent(event);
}

void FloatingChatWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    mouseReleased(pointerInSpace(event->globalPosition().toPoint()));
}

#include "moc_FloatingChatWindow.cpp"
