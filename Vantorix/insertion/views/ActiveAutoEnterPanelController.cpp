#include "insertion/views/ActiveAutoEnterPanelController.h"

#include "insertion/ActiveAutoEnterRowModel.h"
#include "insertion/views/ActiveAutoEnterView.h"

#include "home/core/SiteFavicon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

ActiveAutoEnterPanelController::ActiveAutoEnterPanelController(ActiveAutoEnterRowModel &model, AppSettings &settings,
                                                               SiteFavicon *favicons, QObject *parent)
    : QObject(parent), m_model(model), m_settings(settings), m_favicons(favicons)
{}

ActiveAutoEnterPanelController::~ActiveAutoEnterPanelController()
{
    close();
}

void ActiveAutoEnterPanelController::show(QWidget *anchor, QWidget *content, std::function<void()> onDismiss)
{
    close();
    m_anchor = anchor;
    m_content = content;
    m_dismiss = std::move(onDismiss);
    m_shown = true;
    if (m_model.isVisible() && anchor) {
        auto *panel = new QWidget(
            nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->setAttribute(Qt::WA_TranslucentBackground);
        panel->setWindowTitle(QStringLiteral("Auto Enter for the active app"));
        panel->setAccessibleName(QStringLiteral("Auto Enter for the active app"));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ActiveAutoEnterView(m_model, m_settings, m_favicons, panel));
        m_panel = panel;
        reposition();
        panel->show();
    }
    if (anchor)
        anchor->installEventFilter(this);
    qApp->installEventFilter(this);
}

void ActiveAutoEnterPanelController::close()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    if (m_panel) {
        m_panel->close();
        delete m_panel.data();
    }
    m_panel = nullptr;
    m_anchor = nullptr;
    m_content = nullptr;
    m_dismiss = nullptr;
    m_shown = false;
}

void ActiveAutoEnterPanelController::reposition()
{
    if (!m_anchor || !m_panel)
        return;
    m_panel->adjustSize();
    // A long title wraps: the height follows the fixed width.
    const int wrapped = m_panel->hasHeightForWidth() ? m_panel->heightForWidth(340) : -1;
    const int hint = std::max(wrapped, m_panel->sizeHint().height());
    const int height = hint > 0 ? hint : 50;
    QRectF reference = m_anchor->frameGeometry();
    if (m_content)
        reference = QRectF(m_content->mapToGlobal(QPointF(0, 0)), m_content->size());
    // Centred under the content, its top edge 6 points below the content's bottom edge.
    m_panel->setGeometry(qRound(reference.center().x() - 170), qRound(reference.bottom() + 6), 340, height);
    if (m_anchor->isVisible())
        m_panel->raise();
}

bool ActiveAutoEnterPanelController::isOurs(QWidget *window) const
{
    for (QWidget *w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == m_anchor || w == m_panel)
            return true;
    }
    return false;
}

bool ActiveAutoEnterPanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        reposition();
        return false;
    }
    if (!m_shown || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (widget->window() == m_anchor || widget->window() == m_panel) {
            if (std::function<void()> dismiss = m_dismiss)
                dismiss();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A click outside the popover and the panel closes the popover, unless
        // it lands in a pop-up window (a menu, a combo box's list, the tray's
        // menu), which floats above everything; the click still goes on to its
        // window.
        const auto *press = static_cast<QMouseEvent *>(event);
        const QWidget *clicked = widget->window();
        if ((press->button() == Qt::LeftButton || press->button() == Qt::RightButton) && !isOurs(widget->window())
            && clicked->windowType() != Qt::Popup) {
            if (std::function<void()> dismiss = m_dismiss)
                dismiss();
        }
    }
    return false;
}

#include "moc_ActiveAutoEnterPanelController.cpp"
