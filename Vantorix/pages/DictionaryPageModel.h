#pragma once
// What the dictionary page shows and does. The dictionary itself is the
// window's (DictionarySync) and so are the clipboard's suggestions
// (ShortcutSuggestionList) and the search text, which stays while the page is
// away. Each showing of the page begins a visit (beginVisit()): the page's own
// state (the composer, the edit form, the unfolded suggestions) starts afresh,
// it copies the window's entries and suggestions, and it takes the addition a
// request left for it (pages/DictionaryRequest.h, the spoken dictionary
// phrases among others). The page never changes its copy itself: an addition,
// a change or a removal goes to the dictionary, whose new entries come back
// here when their signatures differ.

#include "desktop/DictionaryWord.h"
#include "desktop/ShortcutSuggestion.h"
#include "pages/DictionaryRequest.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class DictionarySync;
class ShortcutSuggestionList;

class DictionaryPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kCollapsedSuggestions = 3;

    // The page's text fields, for the keyboard focus.
    enum class Field { None, NewWord, NewReplacement, EditWord, EditDefinition, EditReplacement };
    // What the page shows under the suggestions.
    enum class Body { Loading, Empty, List, NoMatch };

    // What the empty page's hint tells about the account (none: not known).
    struct Sources {
        std::function<QString()> connectedUserId;
        std::function<bool()> tokenStored;
    };

    DictionaryPageModel(DictionarySync &dictionary, ShortcutSuggestionList &suggestions, Sources sources,
                        QObject *parent = nullptr);

    // Numbers are written with this locale's digit grouping (the user's by default).
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // A new showing of the page: the page's own state as at the start, the
    // window's entries and suggestions, then a request left for the page.
    // It signals only what differs from what the page showed when it left.
    void beginVisit();
    void refreshFromHost();

    const QList<DictionaryWord> &entries() const { return m_entries; }
    const QList<ShortcutSuggestion> &suggestions() const { return m_suggestions; }
    bool isLoading() const;

    // The search (the window's own text, kept between showings).
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    // The search text without spaces and tabs at its ends.
    QString query() const;
    bool isSearching() const { return !query().isEmpty(); }
    // The entries whose word, definition or replacement holds the query,
    // ignoring case; all of them while not searching. In the window's order.
    QList<DictionaryWord> filteredEntries() const;

    Body body() const;
    // The header's second line ("1 phrase", "2 words and phrases", "1,204 words" …).
    QString subtitle() const;
    // "All words", or "1 match" / "N matches" while searching.
    QString listTitle() const;
    // "Nothing matches “x”", the query in the case typed.
    QString noMatchTitle() const;
    // The empty page's hint's tooltip: the account's first characters and
    // whether a sign-in token is stored (never the token).
    QString accountDiagnostics() const;

    // Suggestions: shown while there are some and no search; the first three
    // until unfolded.
    bool showsSuggestions() const { return !m_suggestions.isEmpty() && !isSearching(); }
    QList<ShortcutSuggestion> visibleSuggestions() const;
    bool showAllSuggestions() const { return m_showAllSuggestions; }
    void toggleShowAllSuggestions();
    // The fold button under the card, when there are more than three.
    bool hasFoldButton() const { return m_suggestions.size() > kCollapsedSuggestions; }
    QString foldButtonText() const;
    void acceptSuggestion(const ShortcutSuggestion &suggestion);
    // An inline change of a suggestion's trigger phrase, or of its text.
    void editSuggestionTrigger(const ShortcutSuggestion &suggestion, const QString &trigger);
    void editSuggestionReplacement(const ShortcutSuggestion &suggestion, const QString &replacement);
    void dismissSuggestion(const ShortcutSuggestion &suggestion);

    // The composer.
    QString newWord() const { return m_newWord; }
    QString newReplacement() const { return m_newReplacement; }
    bool showsReplacement() const { return m_showsReplacement; }
    void setNewWord(const QString &text) { m_newWord = text; }
    void setNewReplacement(const QString &text) { m_newReplacement = text; }
    void beginAdding(const std::optional<QString> &word, const std::optional<QString> &replacement,
                     bool showsReplacement);
    // Return in a composer field or the Add button.
    void submitNewWord();
    // "Replace with…".
    void revealReplacement();
    // The replacement row's close button, or Escape in it.
    void hideReplacement();

    // The edit form, in place of one entry's row.
    const std::optional<DictionaryWord> &editingEntry() const { return m_editingEntry; }
    QString editWord() const { return m_editWord; }
    QString editDefinition() const { return m_editDefinition; }
    QString editShortcut() const { return m_editShortcut; }
    void setEditWord(const QString &text) { m_editWord = text; }
    void setEditDefinition(const QString &text) { m_editDefinition = text; }
    void setEditShortcut(const QString &text) { m_editShortcut = text; }
    bool canSaveEdit() const;
    void startEditing(const DictionaryWord &entry);
    void saveEdit();
    void cancelEdit();

    // At once, without asking.
    void remove(const DictionaryWord &entry);
    // The header's Sync button: the dictionary again, then the suggestions.
    void sync();

    // The field that has (or is to get) the keyboard focus.
    Field focus() const { return m_focus; }
    // The page reports where the user put the focus.
    void noteFocus(Field field) { m_focus = field; }

    // A request the navigation brings: it waits for the page's next showing
    // (a later one replaces it); Open only shows the page.
    void open(const DictionaryRequest &request);
    bool hasPendingRequest() const { return m_pending.has_value(); }

Q_SIGNALS:
    // What the page lays out changed (entries, suggestions, search, forms).
    void changed();
    // The composer's texts changed from here (a request's prefill, a submit).
    void composerChanged();
    // The page moves the keyboard focus to this field, on the next turn of the event loop.
    void focusRequested(DictionaryPageModel::Field field);

private:
    void takePendingVoiceTrigger();
    void requestFocus(Field field);
    void dictionaryChanged();

    QPointer<DictionarySync> m_dictionary;
    QPointer<ShortcutSuggestionList> m_suggestionList;
    Sources m_sources;
    QLocale m_locale;
    QString m_searchText;
    QList<DictionaryWord> m_entries;
    QStringList m_signatures;
    QList<ShortcutSuggestion> m_suggestions;
    QString m_newWord;
    QString m_newReplacement;
    bool m_showsReplacement = false;
    std::optional<DictionaryWord> m_editingEntry;
    QString m_editWord;
    QString m_editDefinition;
    QString m_editShortcut;
    bool m_showAllSuggestions = false;
    Field m_focus = Field::None;
    std::optional<DictionaryRequest> m_pending;
    // The account hint as the last visit found it (empty page only).
    QString m_shownDiagnostics;
};
