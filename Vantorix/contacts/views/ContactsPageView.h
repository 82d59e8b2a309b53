#pragma once
// The contacts page: the mode picker ("Recent Calls", "Contacts"), the search
// box, the sync line and, below, what the model chooses: a spinner, an empty
// state or the grid of contact cards. It paints ContactsPageModel and passes
// the user's presses to it; each showing refreshes the address book.

#include "contacts/ContactsPageModel.h"

#include <QWidget>

class ContactCard;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

class ContactsPageView : public QWidget {
    Q_OBJECT
public:
    explicit ContactsPageView(ContactsPageModel &model, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QPushButton *modeButton(ContactsPageModel::Mode mode) const;
    QList<ContactCard *> cards() const;
    int columns() const { return m_columns; }
    // The shown empty state's title, message and button (null when none shows).
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyMessage() const { return m_emptyMessage; }
    QPushButton *emptyButton() const { return m_emptyButton; }
    QLabel *syncText() const { return m_syncText; }
    QWidget *syncLine() const { return m_syncLine; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void layOutCards();

    ContactsPageModel &m_model;
    QPushButton *m_calls;
    QPushButton *m_contacts;
    QLineEdit *m_search;
    QWidget *m_syncLine;
    QLabel *m_syncSymbol;
    QLabel *m_syncText;
    QStackedWidget *m_stack;
    QWidget *m_spinner;
    QWidget *m_empty;
    QLabel *m_emptySymbol;
    QLabel *m_emptyTitle;
    QLabel *m_emptyMessage;
    QPushButton *m_emptyButton;
    QLabel *m_callSearch;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    QList<ContactCard *> m_cards;
    QList<ContactInfo> m_shown;
    int m_columns = 1;
};
