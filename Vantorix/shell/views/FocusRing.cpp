#include "shell/views/FocusRing.h"

#include "settings/views/FocusRingPaint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int kGap = 1; // between the control and the ring
}

FocusRing::FocusRing(QWidget *host) : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusRing::follow(QWidget *now)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = nullptr;
    QWidget *host = parentWidget();
    if (!now || now == this || !host->isAncestorOf(now)) {
        hide();
        return;
    }
    m_target = now;
    m_target->installEventFilter(this);
    place();
}

void FocusRing::place()
{
    // Qt marks the window once its focus moved by Tab, Shift+Tab or a
    // shortcut; a Tab on the only control moves nothing, so it counts too.
    const bool byKeyboard = m_tabbed || (m_target && m_target->window()->testAttribute(Qt::WA_KeyboardFocusChange));
    if (!m_target || !m_target->isVisible() || !byKeyboard) {
        hide();
        return;
    }
    const int grow = kGap + kWidth;
    const QRect area(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    setGeometry(area.adjusted(-grow, -grow, grow, grow));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !m_tabbed) {
                m_tabbed = true;
                place();
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    focusring::paint(p, this, QRectF(rect()), 5);
}

#include "moc_FocusRing.cpp"
