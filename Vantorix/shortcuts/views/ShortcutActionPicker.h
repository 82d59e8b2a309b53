#pragma once
// The step's action: a face naming the chosen action ("Choose an action…"
// for none), and a popup with a search field over the catalogue's actions.
// Choosing a row emits `chosen` and closes the popup; closing empties the
// search.

#include "foundation/VoiceCommand.h"

#include <QPointer>
#include <QPushButton>

class QFrame;
class QLineEdit;
class QListWidget;

class ShortcutActionPicker : public QPushButton {
    Q_OBJECT
public:
    ShortcutActionPicker(QList<ActionCatalogEntry> catalog, QString selection, QWidget *parent = nullptr);
    // The face's text for a selection.
    static QString faceText(const QList<ActionCatalogEntry> &catalog, const QString &selection);
    // The popup, while open.
    QFrame *popup() const { return m_popup; }
    void openPopup();

Q_SIGNALS:
    void chosen(const QString &actionType);

private:
    void refill();

    QList<ActionCatalogEntry> m_catalog;
    QString m_selection;
    QPointer<QFrame> m_popup;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
};
