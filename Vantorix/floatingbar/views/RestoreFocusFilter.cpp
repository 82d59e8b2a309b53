#include "floatingbar/views/RestoreFocusFilter.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {
bool isTextInput(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}
} // namespace

RestoreFocusFilter::RestoreFocusFilter(QWidget *input, const QString &id, FocusRestoration::Inputs &inputs,
                                       Clock &clock, Scheduler &scheduler)
    : QObject(input), m_input(input)
{
    FocusRestoration::Probe probe;
    QPointer<QWidget> in(input);
    probe.hasWindow = [in] { return in && in->window(); };
    probe.windowIsActive = [in] { return in && in->window()->isActiveWindow(); };
    probe.windowFocus = [in] {
        // An open menu keeps the keys: the window stays active under it, and
        // giving the input its focus would take the menu's arrows.
        if (const QWidget *popup = QApplication::activePopupWidget(); in && popup && popup != in->window())
            return FocusRestoration::Responder::Popup;
        QWidget *focus = in ? in->window()->focusWidget() : nullptr;
        if (!focus)
            return FocusRestoration::Responder::None;
        if (focus == in->window())
            return FocusRestoration::Responder::Window;
        return isTextInput(focus) && focus->hasFocus() ? FocusRestoration::Responder::TextInput
                                                       : FocusRestoration::Responder::Other;
    };
    probe.isFocused = [in] { return in && in->hasFocus(); };
    probe.setFocused = [in](bool on) {
        if (!in)
            return;
        if (on)
            in->setFocus(Qt::OtherFocusReason);
        else
            in->clearFocus();
    };
    m_restoration = new FocusRestoration(id, std::move(probe), inputs, clock, scheduler, this);
    input->installEventFilter(this);
    watchWindow();
    if (input->isVisible())
        m_restoration->appeared();
}

void RestoreFocusFilter::watchWindow()
{
    QWidget *w = m_input ? m_input->window() : nullptr;
    if (w == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    if (m_window && m_window != m_input)
        m_window->installEventFilter(this);
}

bool RestoreFocusFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_restoration->focusChanged(true);
            break;
        case QEvent::FocusOut:
            m_restoration->focusChanged(false);
            break;
        case QEvent::Show:
            watchWindow();
            m_restoration->appeared();
            break;
        case QEvent::Hide:
            m_restoration->disappeared();
            break;
        case QEvent::ParentChange:
            watchWindow();
            break;
        default:
            break;
        }
    } else if (watched == m_window) {
        if (event->type() == QEvent::WindowActivate)
            m_restoration->windowActivationChanged(true);
        else if (event->type() == QEvent::WindowDeactivate)
            m_restoration->windowActivationChanged(false);
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_RestoreFocusFilter.cpp"
