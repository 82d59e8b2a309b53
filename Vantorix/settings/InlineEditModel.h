#pragma once
// The decisions of a one-line text that turns into a field when clicked: the
// owner holds the value; every edit that leaves more than white space is
// delivered at once, trimmed; Return and a loss of focus only close the
// field; Escape gives the owner back the value from before the edit, once.

#include <QObject>
#include <QString>

class InlineEditModel : public QObject {
    Q_OBJECT
public:
    explicit InlineEditModel(QObject *parent = nullptr);

    // The owner's current value, shown while not editing.
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    bool isEditing() const { return m_editing; }
    QString draft() const { return m_draft; }
    // What the label shows: the text, or while editing the draft (one space
    // when it is empty, so the line keeps its height).
    QString shownText() const;

    // A click: starts editing with the owner's value unless not editable or
    // already editing (so a click in the field keeps the draft).
    void beginEditing();
    // The field's content changed.
    void setDraft(const QString &draft);
    // Return.
    void endEditing();
    // Escape.
    void cancelEditing();
    // The field lost keyboard focus.
    void focusLost();

Q_SIGNALS:
    // An accepted value for the owner to store (never empty or blank).
    void changed(const QString &value);
    void editingChanged(bool editing);
    void shownTextChanged();

private:
    void setEditing(bool editing);

    QString m_text;
    QString m_draft;
    QString m_original;
    bool m_editable = true;
    bool m_editing = false;
};
