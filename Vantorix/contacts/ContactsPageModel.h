#pragma once
// Everything the contacts page decides: its two modes, the search text they
// share, which content shows (spinner, an empty state, the grid), the sync
// line, the cards' actions and the grid's columns. The page only paints it.

#include "contacts/ContactsManager.h"

#include <QObject>
#include <QString>
#include <functional>

class ContactsPageModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { Calls, Contacts };
    enum class Content { Spinner, Import, AccessDisabled, Grid, NothingFound, CallSearch, NoCalls };
    struct EmptyState {
        QString symbol;
        int symbolSize = 48;
        QString title;
        QString message; // empty: none
        QString button; // empty: none
        bool prominentButton = false;
    };
    struct SyncLine {
        bool shown = false;
        bool syncing = false; // blue and turning; else the green check
        QString text;
    };
    struct Actions {
        // A card's tap: the dictation places the call (DictationContacts::selectContact).
        std::function<void(const ContactInfo &)> selectContact;
        // "Open Privacy Settings".
        std::function<void()> openPrivacySettings;
    };

    ContactsPageModel(ContactsManager &manager, Actions actions, QObject *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    QString placeholder() const;

    Content content() const;
    EmptyState emptyState() const; // for the content shown, when it is an empty state
    SyncLine syncLine() const;
    QList<ContactInfo> visibleContacts() const;

    // The page came on screen.
    void appeared();
    void allowAccess();
    void openPrivacySettings();
    void tapped(const ContactInfo &contact);
    void callRequested(const ContactInfo &contact);

    // Columns of at least 280 px, 16 px apart, in the width less 24 px each side.
    static int columnsFor(int pageWidth);
    static constexpr int kMinimumCardWidth = 280;
    static constexpr int kCardSpacing = 16;
    static constexpr int kSidePadding = 24;

    ContactsManager &manager() { return m_manager; }

Q_SIGNALS:
    void changed();

private:
    ContactsManager &m_manager;
    Actions m_actions;
    Mode m_mode = Mode::Contacts;
    QString m_search;
};
