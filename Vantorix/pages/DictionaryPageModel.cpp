#include "pages/DictionaryPageModel.h"

#include "desktop/DictionarySearch.h"
#include "desktop/DictionarySync.h"
#include "desktop/ShortcutSuggestionList.h"

#include <utility>

DictionaryPageModel::DictionaryPageModel(DictionarySync &dictionary, ShortcutSuggestionList &suggestions,
                                         std::function<void()> backToHome, QObject *parent)
    : QObject(parent), m_dictionary(&dictionary), m_suggestions(&suggestions), m_backToHome(std::move(backToHome))
{
    connect(&dictionary, &DictionarySync::entriesChanged, this, [this] {
        // The results follow the entries they were found in.
        if (!m_searchText.isEmpty())
            search();
        Q_EMIT changed();
    });
    connect(&dictionary, &DictionarySync::loadingChanged, this, &DictionaryPageModel::changed);
    connect(&suggestions, &ShortcutSuggestionList::suggestionsChanged, this, &DictionaryPageModel::changed);
}

QList<DictionaryWord> DictionaryPageModel::sortedEntries() const
{
    QList<DictionaryWord> entries = m_dictionary ? m_dictionary->entries() : QList<DictionaryWord>();
    dictionaryword::sortByWord(entries);
    return entries;
}

bool DictionaryPageModel::isLoading() const
{
    return m_dictionary && m_dictionary->isLoading();
}

void DictionaryPageModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    search();
    Q_EMIT changed();
}

void DictionaryPageModel::search()
{
    if (m_searchText.isEmpty()) {
        m_results.clear();
        return;
    }
    m_searching = true;
    m_results = dictionarysearch::search(m_dictionary ? m_dictionary->entries() : QList<DictionaryWord>(),
                                         m_searchText);
    m_searching = false;
}

QCoro::Task<void> DictionaryPageModel::add(QString word, QString definition, std::optional<QString> shortcut)
{
    if (word.isEmpty() || !m_dictionary)
        co_return;
    co_await m_dictionary->add(std::move(word), std::move(definition), std::move(shortcut));
}

QCoro::Task<void> DictionaryPageModel::addSearchText()
{
    const QString text = m_searchText.trimmed();
    if (text.isEmpty())
        co_return;
    co_await add(text, text, std::nullopt);
}

QCoro::Task<void> DictionaryPageModel::edit(DictionaryWord entry, QString word, QString definition,
                                            std::optional<QString> shortcut)
{
    if (m_dictionary)
        co_await m_dictionary->edit(std::move(entry), std::move(word), std::move(definition), std::move(shortcut));
}

QCoro::Task<void> DictionaryPageModel::remove(DictionaryWord entry)
{
    if (m_dictionary)
        co_await m_dictionary->remove(std::move(entry));
}

QCoro::Task<void> DictionaryPageModel::retry()
{
    QPointer<DictionaryPageModel> self(this);
    if (m_dictionary)
        co_await m_dictionary->load();
    if (self && m_dictionary && m_suggestions)
        m_suggestions->refresh(m_dictionary->entries());
}

void DictionaryPageModel::backToHome()
{
    if (m_backToHome)
        m_backToHome();
}

QList<ShortcutSuggestion> DictionaryPageModel::shownSuggestions() const
{
    if (!m_suggestions)
        return {};
    const QList<ShortcutSuggestion> &all = m_suggestions->suggestions();
    return m_unfolded ? all : all.mid(0, kFoldedSuggestions);
}

int DictionaryPageModel::suggestionCount() const
{
    return m_suggestions ? int(m_suggestions->suggestions().size()) : 0;
}

void DictionaryPageModel::setSuggestionsUnfolded(bool unfolded)
{
    if (unfolded == m_unfolded)
        return;
    m_unfolded = unfolded;
    Q_EMIT changed();
}

QCoro::Task<void> DictionaryPageModel::accept(ShortcutSuggestion suggestion)
{
    if (m_suggestions)
        co_await m_suggestions->accept(std::move(suggestion));
}

void DictionaryPageModel::editSuggestion(const ShortcutSuggestion &suggestion, const std::optional<QString> &trigger,
                                         const std::optional<QString> &replacement)
{
    if (m_suggestions)
        m_suggestions->edit(suggestion, trigger, replacement);
}

void DictionaryPageModel::dismiss(const ShortcutSuggestion &suggestion)
{
    if (m_suggestions)
        m_suggestions->dismiss(suggestion);
}

void DictionaryPageModel::open(const DictionaryRequest &request)
{
    const QString prefill = request.prefill.value_or(QString());
    switch (request.action) {
    case DictionaryRequest::Action::Open:
        return;
    case DictionaryRequest::Action::Add:
        m_draft = Draft{prefill, QString(), QString()};
        break;
    case DictionaryRequest::Action::AddShortcut:
        m_draft = Draft{QString(), QString(), prefill};
        break;
    }
    Q_EMIT addingBegun();
}

std::optional<DictionaryPageModel::Draft> DictionaryPageModel::takeDraft()
{
    return std::exchange(m_draft, std::nullopt);
}

#include "moc_DictionaryPageModel.cpp"
