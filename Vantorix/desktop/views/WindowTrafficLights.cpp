#include "desktop/views/WindowTrafficLights.h"

#include "foundation/OutsideText.h"

#include "desktop/FillScreenToggle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

// One circle, 12 by 12, with a faint outline and nothing inside.
class TrafficLightCircle : public QAbstractButton {
public:
    TrafficLightCircle(QColor fill, const QString &tip, QWidget *parent) : QAbstractButton(parent), m_fill(fill)
    {
        setFixedSize(12, 12);
        setToolTip(outsidetext::toolTip(tip));
        setAccessibleName(tip);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_fill);
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5));
        p.drawEllipse(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    }

private:
    QColor m_fill;
};

const char kSavedFrameProperty[] = "vantorixFilledFromFrame";
const char kHideAfterFullScreenProperty[] = "vantorixHideAfterFullScreen";

} // namespace

WindowTrafficLights::WindowTrafficLights(bool closeOnly, QWidget *parent) : QWidget(parent), m_closeOnly(closeOnly)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_close = new TrafficLightCircle(QColor::fromRgbF(1.0f, 0.37f, 0.33f), QStringLiteral("Close"), this);
    row->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, [this] { hideWindow(window()); });
    if (!closeOnly) {
        m_minimise = new TrafficLightCircle(QColor::fromRgbF(1.0f, 0.74f, 0.18f), QStringLiteral("Minimise"), this);
        m_minimise->setGraphicsEffect(new QGraphicsOpacityEffect(m_minimise));
        m_fullScreenButton = new TrafficLightCircle(QColor::fromRgbF(0.16f, 0.80f, 0.25f), QString(), this);
        row->addWidget(m_minimise);
        row->addWidget(m_fullScreenButton);
        connect(m_minimise, &QAbstractButton::clicked, this, [this] {
            if (QWidget *w = window())
                w->showMinimized();
        });
        connect(m_fullScreenButton, &QAbstractButton::clicked, this,
                [this] { fullScreenClicked(QApplication::keyboardModifiers()); });
    }
    setFullScreen(false);
    adjustSize();
}

void WindowTrafficLights::hideWindow(QWidget *window)
{
    if (!window)
        return;
    if (!window->isFullScreen()) {
        window->hide();
        return;
    }
    // Hidden once the window has left full screen: the traffic lights of the
    // window see its state change and finish the close.
    window->setProperty(kHideAfterFullScreenProperty, true);
    window->showNormal();
}

void WindowTrafficLights::toggleFillScreen(QWidget *window)
{
    if (!window || !window->screen())
        return;
    const QVariant saved = window->property(kSavedFrameProperty);
    const fillscreen::Step step = fillscreen::toggle(window->geometry(), window->screen()->availableGeometry(),
                                                     saved.isValid() ? std::optional<QRect>(saved.toRect())
                                                                     : std::nullopt);
    window->setProperty(kSavedFrameProperty, step.saved ? QVariant(*step.saved) : QVariant());
    window->setGeometry(step.frame);
}

void WindowTrafficLights::fullScreenClicked(Qt::KeyboardModifiers modifiers)
{
    QWidget *w = window();
    if (!w)
        return;
    if ((modifiers & Qt::ShiftModifier) && !w->isFullScreen()) {
        toggleFillScreen(w);
        return;
    }
    if (w->isFullScreen())
        w->showNormal();
    else
        w->showFullScreen();
}

void WindowTrafficLights::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow(window());
    setFullScreen(window() && window()->isFullScreen());
}

void WindowTrafficLights::follow(QWidget *w)
{
    if (w == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = w;
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool WindowTrafficLights::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::WindowStateChange) {
        const bool full = m_watched->isFullScreen();
        setFullScreen(full);
        if (!full && m_watched->property(kHideAfterFullScreenProperty).toBool()) {
            m_watched->setProperty(kHideAfterFullScreenProperty, QVariant());
            QPointer<QWidget> target(m_watched);
            // After the state change has been handled.
            QMetaObject::invokeMethod(
                this,
                [target] {
                    if (target)
                        target->hide();
                },
                Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowTrafficLights::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    if (m_minimise) {
        m_minimise->setEnabled(!fullScreen);
        static_cast<QGraphicsOpacityEffect *>(m_minimise->graphicsEffect())->setOpacity(fullScreen ? 0.35 : 1.0);
    }
    if (m_fullScreenButton) {
        const QString tip = fullScreen ? QStringLiteral("Exit Full Screen")
                                       : QStringLiteral("Enter Full Screen (Shift: fill the screen)");
        m_fullScreenButton->setToolTip(outsidetext::toolTip(tip));
        m_fullScreenButton->setAccessibleName(tip);
    }
}

#include "moc_WindowTrafficLights.cpp"
