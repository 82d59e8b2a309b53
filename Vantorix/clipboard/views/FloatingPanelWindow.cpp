#include "clipboard/views/FloatingPanelWindow.h"

#include "clipboard/views/PanelKeyboardGrab.h"

#include "floatingbar/views/SurfaceWindow.h"
#include "foundation/FileLog.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
constexpr int kGrabRetryMs = 20;
constexpr int kGrabAttempts = 10;
} // namespace

FloatingPanelWindow::FloatingPanelWindow(QWidget *content, WindowSurfaces *surfaces, Options options)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | (options.takesKeys ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus)),
      m_content(content), m_surfaces(surfaces), m_options(std::move(options))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
}

FloatingPanelWindow::~FloatingPanelWindow()
{
    if (m_grabbed && m_options.keyboard)
        m_options.keyboard->release(this);
}

void FloatingPanelWindow::present(const QRect &frame, int fadeInMs)
{
    setGeometry(frame);
    setWindowOpacity(fadeInMs > 0 ? 0.0 : 1.0);
    show();
    raise();
    if (m_surfaces && winId()) {
        m_surfaces->setOnAllDesktops(winId());
        applyOutline();
    }
    if (fadeInMs > 0) {
        auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(fadeInMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (m_options.takesKeys)
        takeKeys(kGrabAttempts);
}

void FloatingPanelWindow::applyOutline()
{
    const QRectF filled = m_options.outline ? QRectF(*m_options.outline) : QRectF(rect());
    const double radius = m_options.cornerRadius;
    // The rounded card is the window's outline and where it takes clicks,
    // given as every floating surface gives its own (with or without a
    // compositing manager: the window is made at the screen's depth).
    QPointer<FloatingPanelWindow> self(this);
    surfacewindow::applyShape(this, *m_surfaces, surfacewindow::roundedRegion(filled, radius), [self, filled, radius] {
        return self
            ? surfacewindow::devicePixels(surfacewindow::roundedRegion(filled, radius), self->devicePixelRatioF())
            : QRegion();
    });
    // Frosted where the compositing manager blurs.
    if (m_surfaces->blendsTransparentPixels())
        m_surfaces->setBlurBehind(
            winId(), surfacewindow::devicePixels(surfacewindow::roundedRegion(filled, radius), devicePixelRatioF()));
}

// The window manager maps the window a moment after show(): the grab is
// refused until then, so it is asked again a few times.
void FloatingPanelWindow::takeKeys(int attemptsLeft)
{
    if (!isVisible() || m_grabbed)
        return;
    // Only an X server grabs; elsewhere the window takes the focus at once.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (m_options.keyboard && m_options.keyboard->take(this)) {
        m_grabbed = true;
        verboseLog(QStringLiteral("[FloatingPanelWindow] the panel holds the keyboard"));
        // The keys come by the grab: a click on the panel (a row, a drag by
        // its background) must not have the window manager make it the
        // active window in place of the application the panel pastes into.
        if (QWindow *window = windowHandle())
            window->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        return;
    }
    if (x11 && m_options.keyboard && attemptsLeft > 1) {
        QTimer::singleShot(kGrabRetryMs, this, [this, attemptsLeft] { takeKeys(attemptsLeft - 1); });
        return;
    }
    // Refused (another client holds the keyboard, or no X server): take the
    // focus the ordinary way.
    verboseLog(QStringLiteral("[FloatingPanelWindow] keyboard grab refused; activating the panel"));
    activateWindow();
}

void FloatingPanelWindow::fadeOut(int milliseconds)
{
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(milliseconds);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::InCubic);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanelWindow::keyPressEvent(QKeyEvent *event)
{
    // A key the focused widget leaves comes back here by propagation.
    if (m_forwarding) {
        event->ignore();
        return;
    }
    // The program's own system-wide keys, which the grab keeps from firing.
    if (m_grabbed && m_options.keyboard && m_options.keyboard->routeSystemKey(this, *event)) {
        event->accept();
        return;
    }
    QWidget *target = focusWidget();
    if (target && target != this) {
        m_forwarding = true;
        event->setAccepted(false);
        QCoreApplication::sendEvent(target, event);
        m_forwarding = false;
        if (event->isAccepted())
            return;
    }
    if (event->key() == Qt::Key_Escape && m_options.escape) {
        m_options.escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPanelWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (m_forwarding) {
        event->ignore();
        return;
    }
    if (m_grabbed && m_options.keyboard && m_options.keyboard->routeSystemKey(this, *event)) {
        event->accept();
        return;
    }
    QWidget *target = focusWidget();
    if (target && target != this) {
        m_forwarding = true;
        QCoreApplication::sendEvent(target, event);
        m_forwarding = false;
    }
}

void FloatingPanelWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragFrom = event->globalPosition();
    m_dragOrigin = pos();
    event->accept();
}

// The window follows the pointer itself: the press's implicit pointer grab
// keeps the motion coming outside the window, and a window manager's own
// move would need the keyboard, which the panel holds.
void FloatingPanelWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->globalPosition() - *m_dragFrom;
    setCursor(Qt::PointingHandCursor);
    move(m_dragOrigin + moved.toPoint());
    event->accept();
}

void FloatingPanelWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragFrom) {
        m_dragFrom.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void FloatingPanelWindow::hideEvent(QHideEvent *event)
{
    m_dragFrom.reset();
    if (m_grabbed) {
        // Only while this panel still holds it: a newer panel may have taken it.
        if (m_options.keyboard)
            m_options.keyboard->release(this);
        if (QWindow *window = windowHandle())
            window->setFlag(Qt::WindowDoesNotAcceptFocus, !m_options.takesKeys);
        m_grabbed = false;
    }
    QWidget::hideEvent(event);
}

#include "moc_FloatingPanelWindow.cpp"
