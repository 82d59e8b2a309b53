#pragma once
// The chat phrases editor: one line per phrase ("If it hears…" → "…it writes
// this in the chat"), "Add phrase" (up to 20), and "Revert" / "Save phrases"
// while the cleaned phrases differ from the saved ones.

#include "meetings/TriggersEditorModel.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

class MeetingTriggersEditor : public QWidget {
    Q_OBJECT
public:
    explicit MeetingTriggersEditor(TriggersEditorModel &model, QWidget *parent = nullptr);
    QPushButton *addButton() const { return m_add; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *revertButton() const { return m_revert; }
    QWidget *saveLine() const { return m_saveLine; }
    int rowCount() const { return int(m_rows.size()); }

private:
    void rebuildRows();
    void refresh();

    TriggersEditorModel &m_model;
    QPushButton *m_add;
    QVBoxLayout *m_rowsLayout;
    QList<QWidget *> m_rows;
    QWidget *m_saveLine;
    QPushButton *m_revert;
    QPushButton *m_save;
};
