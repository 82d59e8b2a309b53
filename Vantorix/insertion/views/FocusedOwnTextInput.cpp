#include "insertion/views/FocusedOwnTextInput.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>
#include <QWindow>

QWidget *FocusedOwnTextInput::focusedInput()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    // No window of ours has the keyboard: another application is in front.
    QWindow *active = QGuiApplication::focusWindow();
    if (!active)
        return nullptr;
    QWidget *widget = QApplication::focusWidget();
    if (!widget || !widget->isVisible() || !widget->isEnabled() || widget->window()->windowHandle() != active)
        return nullptr;
    // Read-only editors turn input-method text off.
    if (!widget->testAttribute(Qt::WA_InputMethodEnabled) || !widget->inputMethodQuery(Qt::ImEnabled).toBool())
        return nullptr;
    return widget;
}

bool FocusedOwnTextInput::isFocused() const
{
    return focusedInput() != nullptr;
}

bool FocusedOwnTextInput::isSecret() const
{
    QWidget *widget = focusedInput();
    return widget && (widget->inputMethodHints() & Qt::ImhHiddenText);
}

std::optional<SelectionSnapshot> FocusedOwnTextInput::selection() const
{
    QWidget *widget = focusedInput();
    if (!widget || (widget->inputMethodHints() & Qt::ImhHiddenText))
        return std::nullopt;
    const QVariant text = widget->inputMethodQuery(Qt::ImSurroundingText);
    const QVariant cursor = widget->inputMethodQuery(Qt::ImCursorPosition);
    const QVariant anchor = widget->inputMethodQuery(Qt::ImAnchorPosition);
    if (!text.isValid() || !cursor.isValid())
        return std::nullopt;
    SelectionSnapshot snapshot;
    snapshot.value = text.toString();
    const qint64 at = cursor.toLongLong();
    const qint64 other = anchor.isValid() ? anchor.toLongLong() : at;
    snapshot.range = TextRange{std::min(at, other), std::abs(at - other)};
    if (snapshot.range.location < 0 || snapshot.range.location + snapshot.range.length > snapshot.value.size())
        return std::nullopt;
    return snapshot;
}

bool FocusedOwnTextInput::type(const QString &text)
{
    QWidget *widget = focusedInput();
    if (!widget)
        return false;
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}
