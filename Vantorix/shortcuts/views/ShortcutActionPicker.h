#pragma once
// The step's action: a face naming the chosen action ("Choose an action…"
// for none), and under it a panel with a search field over the catalogue's
// actions (in the window, so screen readers reach its rows). Choosing a row
// emits `chosen` and closes the panel, as do the face and the keyboard focus
// leaving the picker; closing empties the search. The arrow keys move
// through the rows from the search field, Return chooses the current one and
// Esc closes the panel alone.

#include "foundation/VoiceCommand.h"

#include <QWidget>

class QFrame;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class ShortcutActionPicker : public QWidget {
    Q_OBJECT
public:
    ShortcutActionPicker(QList<ActionCatalogEntry> catalog, QString selection, QWidget *parent = nullptr);
    // The face's text for a selection.
    static QString faceText(const QList<ActionCatalogEntry> &catalog, const QString &selection);
    QPushButton *face() const { return m_face; }
    // The panel; shown while open.
    QFrame *popup() const { return m_popup; }
    QLineEdit *search() const { return m_search; }
    QListWidget *list() const { return m_list; }
    bool isOpen() const;
    void openPopup();
    void closePopup();

Q_SIGNALS:
    void chosen(const QString &actionType);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    void choose(QListWidgetItem *item);
    // Moves the list's current row by `step`, over rows that cannot be chosen.
    void moveCurrent(int step);

    QList<ActionCatalogEntry> m_catalog;
    QString m_selection;
    QPushButton *m_face = nullptr;
    QFrame *m_popup = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
};
