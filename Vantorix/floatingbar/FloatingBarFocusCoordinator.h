#pragma once
// Lets the bar's window ask a text field inside the bar's views to take the
// keyboard focus. Main thread only.

#include <QObject>
#include <QString>
#include <optional>

class FloatingBarFocusCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int refocusToken READ refocusToken NOTIFY refocusTokenChanged)
public:
    enum class Field { ChatInput, WebCommandInput };
    static QString rawValue(Field field)
    {
        return field == Field::ChatInput ? QStringLiteral("chatInput") : QStringLiteral("webCommandInput");
    }

    explicit FloatingBarFocusCoordinator(QObject *parent = nullptr) : QObject(parent) {}

    std::optional<Field> lastFocusedField() const { return m_last; }
    int refocusToken() const { return m_token; }

    bool isFocused(Field field) const { return m_last == field; }
    // A field that gained the focus.
    void setLastFocusedField(std::optional<Field> field)
    {
        if (m_last == field)
            return;
        m_last = field;
        Q_EMIT lastFocusedFieldChanged();
    }
    void fieldDidBlur(Field field)
    {
        if (m_last == field)
            setLastFocusedField(std::nullopt);
    }
    // The window asks for the field to take the focus.
    void requestFocus(Field field)
    {
        setLastFocusedField(field);
        ++m_token;
        Q_EMIT refocusTokenChanged();
    }
    // The window asks the focused field to take the focus again.
    void reassertFocus()
    {
        if (!m_last)
            return;
        ++m_token;
        Q_EMIT refocusTokenChanged();
    }

Q_SIGNALS:
    void lastFocusedFieldChanged();
    void refocusTokenChanged();

private:
    std::optional<Field> m_last;
    int m_token = 0;
};
