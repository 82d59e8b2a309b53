#pragma once
// What the dictionary page shows and does. The page keeps no dictionary of its
// own: the entries are the window's (DictionarySync), the suggestions the
// window's clipboard suggestion list; this object holds the page's search
// (kept while the page is away) and whether the suggestions are folded to
// the first three. A request the navigation brings (pages/DictionaryRequest.h)
// begins an addition with its word, which the page's new-word form shows.

#include "desktop/DictionaryResult.h"
#include "desktop/DictionaryWord.h"
#include "desktop/ShortcutSuggestion.h"
#include "pages/DictionaryRequest.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class DictionarySync;
class ShortcutSuggestionList;

class DictionaryPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kFoldedSuggestions = 3;

    // An addition begun by a request: the new word's form with these texts.
    struct Draft {
        QString word;
        QString definition;
        QString shortcut;
        bool operator==(const Draft &) const = default;
    };

    DictionaryPageModel(DictionarySync &dictionary, ShortcutSuggestionList &suggestions,
                        std::function<void()> backToHome, QObject *parent = nullptr);

    // By word, ignoring case; equal words keep the service's order.
    QList<DictionaryWord> sortedEntries() const;
    bool isLoading() const;

    QString searchText() const { return m_searchText; }
    // Searches the loaded entries at once (no service call).
    void setSearchText(const QString &text);
    const QList<DictionaryResult> &results() const { return m_results; }
    bool isSearching() const { return m_searching; }
    void search();

    // Nothing for an empty word.
    QCoro::Task<void> add(QString word, QString definition, std::optional<QString> shortcut);
    // The search text, trimmed, as word and definition.
    QCoro::Task<void> addSearchText();
    QCoro::Task<void> edit(DictionaryWord entry, QString word, QString definition, std::optional<QString> shortcut);
    QCoro::Task<void> remove(DictionaryWord entry);
    // Loads the dictionary again, then the suggestions.
    QCoro::Task<void> retry();
    void backToHome();

    // Open: nothing more. Add: the form with the prefill as the word.
    // AddShortcut: the form with the prefill as the text the shortcut types.
    // A later request replaces an addition not yet taken.
    void open(const DictionaryRequest &request);
    // The begun addition, once (the page shows it in its form).
    std::optional<Draft> takeDraft();
    bool hasDraft() const { return m_draft.has_value(); }

    // The suggestions shown: the first three while folded.
    QList<ShortcutSuggestion> shownSuggestions() const;
    int suggestionCount() const;
    bool suggestionsUnfolded() const { return m_unfolded; }
    void setSuggestionsUnfolded(bool unfolded);
    QCoro::Task<void> accept(ShortcutSuggestion suggestion);
    void editSuggestion(const ShortcutSuggestion &suggestion, const std::optional<QString> &trigger,
                        const std::optional<QString> &replacement);
    void dismiss(const ShortcutSuggestion &suggestion);

Q_SIGNALS:
    // The entries, the loading state, the results or the suggestions changed.
    void changed();
    // A request began an addition (takeDraft() has it).
    void addingBegun();

private:
    QPointer<DictionarySync> m_dictionary;
    QPointer<ShortcutSuggestionList> m_suggestions;
    std::function<void()> m_backToHome;
    QString m_searchText;
    QList<DictionaryResult> m_results;
    bool m_searching = false;
    bool m_unfolded = false;
    std::optional<Draft> m_draft;
};
