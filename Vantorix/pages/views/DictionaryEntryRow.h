#pragma once
// One entry of the dictionary page's list: the word, the replacement after an
// arrow (a lock and the masked text for a secret), the definition when it says
// more, and at the trailing end the kind ("Shortcut", "Phrase", "Word"), which
// gives way to the Edit and Delete buttons while the pointer is over the row.
// A click anywhere edits; the context menu has Edit and Delete.

#include "desktop/DictionaryWord.h"

#include <QWidget>

class QLabel;
class RowIconButton;

class DictionaryEntryRow : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryEntryRow(const DictionaryWord &entry, QWidget *parent = nullptr);

    const DictionaryWord &entry() const { return m_entry; }
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    QLabel *kindLabel() const { return m_kind; }
    // The replacement as shown (none without one) and the symbol before it.
    QLabel *replacementLabel() const { return m_replacement; }
    QString replacementSymbol() const;
    QLabel *definitionLabel() const { return m_definition; }
    RowIconButton *editButton() const { return m_edit; }
    RowIconButton *deleteButton() const { return m_delete; }

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DictionaryWord m_entry;
    bool m_hovered = false;
    QWidget *m_symbol = nullptr;
    QLabel *m_replacement = nullptr;
    QLabel *m_definition = nullptr;
    QLabel *m_kind;
    QWidget *m_buttons;
    RowIconButton *m_edit;
    RowIconButton *m_delete;
};
