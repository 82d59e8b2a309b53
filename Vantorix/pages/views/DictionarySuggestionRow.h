#pragma once
// One of the clipboard's suggestions on the dictionary page: its trigger
// phrase (editable in place), the arrow or the lock, the text it is replaced
// with (masked and fixed for a secret), how often it was copied, Add and
// "Don't suggest again". A word suggestion shows only its word. An edit is
// handed on when the field closes, never while it is typed.

#include "desktop/ShortcutSuggestion.h"

#include <QWidget>

class InlineEditableText;
class QLabel;
class QPushButton;
class RowIconButton;

class DictionarySuggestionRow : public QWidget {
    Q_OBJECT
public:
    explicit DictionarySuggestionRow(const ShortcutSuggestion &suggestion, QWidget *parent = nullptr);

    const ShortcutSuggestion &suggestion() const { return m_suggestion; }
    // The trigger phrase (a word suggestion: the word); none for a word suggestion's second part.
    InlineEditableText *triggerText() const { return m_trigger; }
    InlineEditableText *replacementText() const { return m_replacement; }
    QString replacementSymbol() const { return m_symbolName; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *addButton() const { return m_add; }
    RowIconButton *dismissButton() const { return m_dismiss; }

Q_SIGNALS:
    void accepted();
    void triggerEdited(const QString &trigger);
    void replacementEdited(const QString &replacement);
    void dismissed();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Hands the field's last accepted value on when its editing ends with a change.
    void commitOnClose(InlineEditableText *text, const QString &original,
                       void (DictionarySuggestionRow::*edited)(const QString &));

    ShortcutSuggestion m_suggestion;
    bool m_hovered = false;
    InlineEditableText *m_trigger = nullptr;
    InlineEditableText *m_replacement = nullptr;
    QString m_symbolName;
    QLabel *m_count;
    QPushButton *m_add;
    RowIconButton *m_dismiss;
};
