#pragma once
// One worked example of an opened playbook: its input and, when the output
// differs, the output under a divider; edit and delete buttons while the
// pointer is over it, the same two in its context menu.

#include "api/PlaybookRecords.h"

#include <QWidget>

class RowIconButton;

class PlaybookExampleRow : public QWidget {
    Q_OBJECT
public:
    explicit PlaybookExampleRow(const VantorixPlaybookExample &example, QWidget *parent = nullptr);
    const VantorixPlaybookExample &example() const { return m_example; }
    // Whether the output is shown as a second text.
    bool showsOutput() const { return m_showsOutput; }
    RowIconButton *editButton() const { return m_edit; }
    RowIconButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setHovered(bool hovered);

    VantorixPlaybookExample m_example;
    bool m_showsOutput;
    QWidget *m_actions;
    RowIconButton *m_edit;
    RowIconButton *m_delete;
};
