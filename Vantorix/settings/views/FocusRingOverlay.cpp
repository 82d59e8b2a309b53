#include "settings/views/FocusRingOverlay.h"

#include "settings/views/FocusRingPaint.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

class FocusRingFrame : public QWidget {
public:
    explicit FocusRingFrame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QPointer<QWidget> target;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!target)
            return;
        QPainter p(this);
        focusring::paint(p, target, rect(), focusring::radiusOf(target));
    }
};

} // namespace

FocusRingOverlay::FocusRingOverlay(QWidget *window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
    // Qt keeps a window's mark of keyboard focus until the next Tab; a press
    // of the mouse in the window ends it here, so a click shows no ring.
    qApp->installEventFilter(this);
}

QWidget *FocusRingOverlay::target() const
{
    return m_frame && m_frame->isVisible() ? m_target.data() : nullptr;
}

void FocusRingOverlay::follow(QWidget *now)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = nullptr;
    const bool ours = now && m_window && now->window() == m_window && now->parentWidget()
        && !now->property("paintsFocusRing").toBool() && focusring::shows(now);
    if (!ours) {
        if (m_frame)
            m_frame->hide();
        return;
    }
    m_target = now;
    now->installEventFilter(this);
    if (!m_frame)
        m_frame = new FocusRingFrame(now->parentWidget());
    else if (m_frame->parentWidget() != now->parentWidget())
        m_frame->setParent(now->parentWidget());
    static_cast<FocusRingFrame *>(m_frame.data())->target = now;
    place();
}

void FocusRingOverlay::place()
{
    if (!m_frame)
        return;
    if (!m_target || !m_target->isVisible()) {
        m_frame->hide();
        return;
    }
    m_frame->setGeometry(m_target->geometry());
    m_frame->raise();
    m_frame->show();
    m_frame->update();
}

bool FocusRingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && m_window && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window
        && m_window->testAttribute(Qt::WA_KeyboardFocusChange)) {
        m_window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        if (QWidget *focused = QApplication::focusWidget())
            focused->update(); // a control that draws its own ring
        follow(QApplication::focusWidget());
        return false;
    }
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_FocusRingOverlay.cpp"
