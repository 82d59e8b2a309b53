#include "pages/DictionaryPageModel.h"

#include "desktop/DictionarySync.h"
#include "desktop/ShortcutSuggestionList.h"
#include "foundation/DetachedTask.h"

#include <QCoro/QCoroTask>

#include <utility>

namespace {

// Only spaces and tabs: a line break the user typed is part of the text.
QString withoutSpacesAndTabsAtEnds(const QString &text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The entry as the page compares lists: a change of any shown field counts.
QString entrySignature(const DictionaryWord &entry)
{
    const QChar unit(0x1F);
    return entry.id + unit + entry.word + unit + entry.definition + unit + entry.shortcut.value_or(QString());
}

QCoro::Task<void> addToDictionary(QPointer<DictionarySync> dictionary, QString word, std::optional<QString> replacement)
{
    if (!dictionary)
        co_return;
    QCoro::Task<bool> adding = dictionary->add(word, word, std::move(replacement));
    co_await adding;
}

QCoro::Task<void> syncDictionary(QPointer<DictionarySync> dictionary, QPointer<ShortcutSuggestionList> list)
{
    if (!dictionary)
        co_return;
    QCoro::Task<void> loading = dictionary->load();
    co_await loading;
    if (dictionary && list)
        list->refresh(dictionary->entries());
}

} // namespace

DictionaryPageModel::DictionaryPageModel(DictionarySync &dictionary, ShortcutSuggestionList &suggestions,
                                         Sources sources, QObject *parent)
    : QObject(parent), m_dictionary(&dictionary), m_suggestionList(&suggestions), m_sources(std::move(sources))
{
    connect(&dictionary, &DictionarySync::entriesChanged, this, &DictionaryPageModel::dictionaryChanged);
    connect(&dictionary, &DictionarySync::loadingChanged, this, &DictionaryPageModel::changed);
    connect(&suggestions, &ShortcutSuggestionList::suggestionsChanged, this, [this] {
        refreshFromHost();
        Q_EMIT changed();
    });
    refreshFromHost();
}

void DictionaryPageModel::beginVisit()
{
    // What the page lays out before the visit; the page follows every change
    // signalled since, so it shows this now.
    const bool pageStateChanged = m_showsReplacement || m_editingEntry || m_showAllSuggestions;
    const bool composerFilled = !m_newWord.isEmpty() || !m_newReplacement.isEmpty();
    const QStringList signatures = m_signatures;
    const QList<ShortcutSuggestion> suggestions = m_suggestions;
    m_newWord.clear();
    m_newReplacement.clear();
    m_showsReplacement = false;
    m_editingEntry.reset();
    m_editWord.clear();
    m_editDefinition.clear();
    m_editShortcut.clear();
    m_showAllSuggestions = false;
    m_focus = Field::None;
    refreshFromHost();
    // The empty page's hint tells about the account, which may have changed while away.
    const QString diagnostics = body() == Body::Empty ? accountDiagnostics() : QString();
    const bool diagnosticsChanged = diagnostics != std::exchange(m_shownDiagnostics, diagnostics);
    if (composerFilled)
        Q_EMIT composerChanged();
    if (pageStateChanged || diagnosticsChanged || signatures != m_signatures || suggestions != m_suggestions)
        Q_EMIT changed();
    takePendingVoiceTrigger();
}

void DictionaryPageModel::refreshFromHost()
{
    QList<DictionaryWord> entries = m_dictionary ? m_dictionary->entries() : QList<DictionaryWord>();
    dictionaryword::sortByWord(entries);
    m_signatures.clear();
    for (const DictionaryWord &entry : entries)
        m_signatures << entrySignature(entry);
    m_entries = std::move(entries);
    m_suggestions = m_suggestionList ? m_suggestionList->suggestions() : QList<ShortcutSuggestion>();
}

void DictionaryPageModel::dictionaryChanged()
{
    QList<DictionaryWord> entries = m_dictionary ? m_dictionary->entries() : QList<DictionaryWord>();
    dictionaryword::sortByWord(entries);
    QStringList signatures;
    for (const DictionaryWord &entry : entries)
        signatures << entrySignature(entry);
    if (signatures == m_signatures)
        return;
    refreshFromHost();
    Q_EMIT changed();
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
    Q_EMIT changed();
}

QString DictionaryPageModel::query() const
{
    return withoutSpacesAndTabsAtEnds(m_searchText);
}

QList<DictionaryWord> DictionaryPageModel::filteredEntries() const
{
    const QString q = query().toLower();
    if (q.isEmpty())
        return m_entries;
    QList<DictionaryWord> found;
    for (const DictionaryWord &entry : m_entries) {
        if (entry.word.toLower().contains(q) || entry.definition.toLower().contains(q)
            || (entry.shortcut && entry.shortcut->toLower().contains(q)))
            found << entry;
    }
    return found;
}

DictionaryPageModel::Body DictionaryPageModel::body() const
{
    if (m_entries.isEmpty())
        return isLoading() ? Body::Loading : Body::Empty;
    return filteredEntries().isEmpty() ? Body::NoMatch : Body::List;
}

QString DictionaryPageModel::subtitle() const
{
    const qsizetype n = m_entries.size();
    if (n == 0)
        return QStringLiteral("Names and words, spelled right on every device");
    qsizetype phrases = 0;
    for (const DictionaryWord &entry : m_entries)
        if (entry.word.contains(QLatin1Char(' ')))
            ++phrases;
    const QString count = m_locale.toString(n);
    if (phrases > 0 && phrases < n)
        return count + QStringLiteral(" words and phrases");
    if (phrases == n)
        return count + (n == 1 ? QStringLiteral(" phrase") : QStringLiteral(" phrases"));
    return count + (n == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

QString DictionaryPageModel::listTitle() const
{
    if (!isSearching())
        return QStringLiteral("All words");
    const qsizetype n = filteredEntries().size();
    return m_locale.toString(n) + (n == 1 ? QStringLiteral(" match") : QStringLiteral(" matches"));
}

QString DictionaryPageModel::noMatchTitle() const
{
    return QStringLiteral("Nothing matches “") + query() + QStringLiteral("”");
}

QString DictionaryPageModel::accountDiagnostics() const
{
    const QString id = m_sources.connectedUserId ? m_sources.connectedUserId() : QString();
    const bool token = m_sources.tokenStored && m_sources.tokenStored();
    return QStringLiteral("Account ") + (id.isEmpty() ? QStringLiteral("None") : id.left(8))
        + QStringLiteral("…, sign-in token ") + (token ? QStringLiteral("present") : QStringLiteral("missing"));
}

QList<ShortcutSuggestion> DictionaryPageModel::visibleSuggestions() const
{
    return m_showAllSuggestions ? m_suggestions : m_suggestions.mid(0, kCollapsedSuggestions);
}

void DictionaryPageModel::toggleShowAllSuggestions()
{
    m_showAllSuggestions = !m_showAllSuggestions;
    Q_EMIT changed();
}

QString DictionaryPageModel::foldButtonText() const
{
    return m_showAllSuggestions ? QStringLiteral("Show less")
                                : QStringLiteral("Show all ") + m_locale.toString(m_suggestions.size());
}

void DictionaryPageModel::acceptSuggestion(const ShortcutSuggestion &suggestion)
{
    if (m_suggestionList)
        startDetached(m_suggestionList->accept(suggestion), QStringLiteral("[DictionaryPageModel] accept"));
}

void DictionaryPageModel::editSuggestionTrigger(const ShortcutSuggestion &suggestion, const QString &trigger)
{
    if (m_suggestionList)
        m_suggestionList->edit(suggestion, trigger, std::nullopt);
}

void DictionaryPageModel::editSuggestionReplacement(const ShortcutSuggestion &suggestion, const QString &replacement)
{
    // A secret's text is never shown, so it is never edited either.
    if (m_suggestionList && !suggestion.isSecret)
        m_suggestionList->edit(suggestion, std::nullopt, replacement);
}

void DictionaryPageModel::dismissSuggestion(const ShortcutSuggestion &suggestion)
{
    if (m_suggestionList)
        m_suggestionList->dismiss(suggestion);
}

void DictionaryPageModel::beginAdding(const std::optional<QString> &word, const std::optional<QString> &replacement,
                                      bool showsReplacement)
{
    m_editingEntry.reset();
    m_newWord = word.value_or(QString());
    m_newReplacement = replacement.value_or(QString());
    m_showsReplacement = showsReplacement;
    Q_EMIT composerChanged();
    Q_EMIT changed();
    requestFocus(Field::NewWord);
}

void DictionaryPageModel::submitNewWord()
{
    const QString word = withoutSpacesAndTabsAtEnds(m_newWord);
    if (word.isEmpty()) {
        requestFocus(Field::NewWord);
        return;
    }
    const QString replacement = withoutSpacesAndTabsAtEnds(m_newReplacement);
    startDetached(
        addToDictionary(m_dictionary, word, replacement.isEmpty() ? std::nullopt : std::optional(replacement)),
        QStringLiteral("[DictionaryPageModel] add"));
    m_newWord.clear();
    m_newReplacement.clear();
    m_showsReplacement = false;
    Q_EMIT composerChanged();
    Q_EMIT changed();
    requestFocus(Field::NewWord);
}

void DictionaryPageModel::revealReplacement()
{
    m_showsReplacement = true;
    Q_EMIT changed();
    requestFocus(Field::NewReplacement);
}

void DictionaryPageModel::hideReplacement()
{
    m_newReplacement.clear();
    m_showsReplacement = false;
    Q_EMIT composerChanged();
    Q_EMIT changed();
    requestFocus(Field::NewWord);
}

bool DictionaryPageModel::canSaveEdit() const
{
    return !withoutSpacesAndTabsAtEnds(m_editWord).isEmpty();
}

void DictionaryPageModel::startEditing(const DictionaryWord &entry)
{
    m_editWord = entry.word;
    m_editDefinition = entry.definition == entry.word ? QString() : entry.definition;
    m_editShortcut = entry.shortcut.value_or(QString());
    m_editingEntry = entry;
    Q_EMIT changed();
    requestFocus(Field::EditWord);
}

void DictionaryPageModel::saveEdit()
{
    if (!m_editingEntry)
        return;
    const QString word = withoutSpacesAndTabsAtEnds(m_editWord);
    if (word.isEmpty())
        return;
    const QString definition = withoutSpacesAndTabsAtEnds(m_editDefinition);
    const QString replacement = withoutSpacesAndTabsAtEnds(m_editShortcut);
    const DictionaryWord entry = *std::exchange(m_editingEntry, std::nullopt);
    if (m_dictionary)
        startDetached(m_dictionary->edit(entry, word, definition.isEmpty() ? word : definition,
                                         replacement.isEmpty() ? std::nullopt : std::optional(replacement)),
                      QStringLiteral("[DictionaryPageModel] edit"));
    Q_EMIT changed();
}

void DictionaryPageModel::cancelEdit()
{
    m_editingEntry.reset();
    Q_EMIT changed();
}

void DictionaryPageModel::remove(const DictionaryWord &entry)
{
    if (m_dictionary)
        startDetached(m_dictionary->remove(entry), QStringLiteral("[DictionaryPageModel] remove"));
}

void DictionaryPageModel::sync()
{
    startDetached(syncDictionary(m_dictionary, m_suggestionList), QStringLiteral("[DictionaryPageModel] sync"));
}

void DictionaryPageModel::open(const DictionaryRequest &request)
{
    m_pending = request;
}

void DictionaryPageModel::takePendingVoiceTrigger()
{
    if (!m_pending)
        return;
    const DictionaryRequest request = *std::exchange(m_pending, std::nullopt);
    switch (request.action) {
    case DictionaryRequest::Action::Open:
        return;
    case DictionaryRequest::Action::Add:
        beginAdding(request.prefill, std::nullopt, false);
        return;
    case DictionaryRequest::Action::AddShortcut:
        beginAdding(std::nullopt, request.prefill, true);
        return;
    }
}

void DictionaryPageModel::requestFocus(Field field)
{
    m_focus = field;
    Q_EMIT focusRequested(field);
}

#include "moc_DictionaryPageModel.cpp"
