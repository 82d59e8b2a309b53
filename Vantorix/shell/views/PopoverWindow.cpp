#include "shell/views/PopoverWindow.h"

#include "shell/views/MenuBarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

PopoverWindow::PopoverWindow(MenuBarView *content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_content(content)
{
    setObjectName(QStringLiteral("VantorixPopover"));
    setWindowTitle(QStringLiteral("Vantorix Panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    layout->addWidget(content);
    setAutoFillBackground(true);
}

void PopoverWindow::fitToContent(QWidget *window)
{
    window->ensurePolished();
    const QSize hint = window->sizeHint().expandedTo(window->minimumSizeHint());
    if (!hint.isValid()) {
        window->adjustSize();
        return;
    }
    int height = window->hasHeightForWidth() ? std::max(hint.height(), window->heightForWidth(hint.width()))
                                             : hint.height();
    if (const QScreen *screen = window->screen())
        height = std::min(height, screen->availableGeometry().height());
    window->resize(hint.width(), height);
}

void PopoverWindow::show()
{
    m_content->rebuild();
    fitToContent(this);
    const QRect icon = anchor ? anchor() : QRect();
    QPoint at = icon.isValid() ? QPoint(icon.center().x() - width() / 2, icon.bottom() + 4) : QCursor::pos();
    if (QScreen *screen = QGuiApplication::screenAt(icon.isValid() ? icon.center() : QCursor::pos())) {
        const QRect area = screen->availableGeometry();
        if (at.y() + height() > area.bottom() && icon.isValid())
            at.setY(icon.top() - height() - 4);
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    QWidget::show();
    raise();
    activateWindow();
}

void PopoverWindow::close(bool)
{
    hide();
}

void PopoverWindow::hideEverything()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}

void PopoverWindow::keyPressEvent(QKeyEvent *event)
{
    // Return on a button presses it, as Space does: a button outside a
    // dialog leaves Return to its window, which is here.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget());
            button && button->isEnabled() && isAncestorOf(button)) {
            button->animateClick();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PopoverWindow::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    Q_EMIT closed();
}

#include "moc_PopoverWindow.cpp"
