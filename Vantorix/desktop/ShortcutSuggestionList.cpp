#include "desktop/ShortcutSuggestionList.h"

#include "desktop/TriggerNaming.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>
#include <exception>

namespace {

bool isSecretSuggestion(const ShortcutSuggestion &s)
{
    return triggernaming::isSecret(s.isSecret, s.replacementText);
}

} // namespace

ShortcutSuggestionList::ShortcutSuggestionList(Clock &clock, Roles roles, QObject *parent)
    : QObject(parent), m_clock(clock), m_roles(std::move(roles))
{}

std::optional<SuggestionEdit> ShortcutSuggestionList::editOf(const QString &id) const
{
    const auto it = m_edits.constFind(id);
    return it == m_edits.cend() ? std::nullopt : std::optional<SuggestionEdit>(*it);
}

std::optional<QString> ShortcutSuggestionList::generatedTrigger(const QString &id) const
{
    const auto it = m_generated.constFind(id);
    return it == m_generated.cend() ? std::nullopt : std::optional<QString>(*it);
}

ShortcutSuggestion ShortcutSuggestionList::displayed(const ShortcutSuggestion &fromTracker) const
{
    ShortcutSuggestion shown = fromTracker;
    if (shown.kind == ShortcutSuggestion::Kind::Shortcut && !isSecretSuggestion(shown)) {
        if (const auto generated = generatedTrigger(shown.id))
            shown.triggerPhrase = *generated;
    }
    if (const auto edit = editOf(shown.id)) {
        if (edit->trigger)
            shown.triggerPhrase = *edit->trigger;
        if (edit->replacement)
            shown = shown.withReplacementText(*edit->replacement);
    }
    return shown;
}

QList<ChatRequestMessage> ShortcutSuggestionList::namingRequest(const QString &replacement)
{
    return {ChatRequestMessage{QStringLiteral("system"), triggernaming::namingPrompt()},
            ChatRequestMessage{QStringLiteral("user"),
                               QStringLiteral("Clipboard item: ") + triggernaming::promptItemText(replacement)}};
}

void ShortcutSuggestionList::refresh(const QList<DictionaryWord> &entries)
{
    QList<DictionaryPhrase> excluding;
    excluding.reserve(entries.size());
    for (const DictionaryWord &entry : entries)
        excluding.append(DictionaryPhrase{entry.word, entry.shortcut});
    QList<ShortcutSuggestion> fresh;
    if (m_roles.suggestions) {
        for (const ShortcutSuggestion &s : m_roles.suggestions(excluding, kLimit)) {
            if (!isSecretSuggestion(s) && fresh.size() < kLimit)
                fresh.append(s);
        }
    }
    ++m_run; // the running naming task asks nothing more
    setNaming(false);
    QList<ShortcutSuggestion> shown;
    shown.reserve(fresh.size());
    for (const ShortcutSuggestion &s : fresh)
        shown.append(displayed(s));
    // The page draws its rows again on a change: a refresh that finds the
    // same list (each visit of the page asks for one) changes nothing.
    if (shown != m_shown) {
        m_shown = std::move(shown);
        Q_EMIT suggestionsChanged();
    }

    QList<ShortcutSuggestion> picked;
    for (const ShortcutSuggestion &s : fresh) {
        const auto edit = editOf(s.id);
        if (triggernaming::mayName(s.kind == ShortcutSuggestion::Kind::Shortcut, s.isSecret, s.replacementText,
                                   edit && edit->trigger))
            picked.append(s);
    }
    if (picked.isEmpty() || !m_roles.askChat)
        return;
    QSet<QString> taken;
    for (const DictionaryWord &entry : entries)
        taken.insert(triggernaming::normalizedPhrase(entry.word));
    for (const ShortcutSuggestion &s : fresh)
        taken.insert(triggernaming::normalizedPhrase(s.triggerPhrase));
    setNaming(true);
    startDetached(name(std::move(picked), std::move(taken), m_run), QStringLiteral("[ShortcutSuggestionList] naming"));
}

QCoro::Task<void> ShortcutSuggestionList::name(QList<ShortcutSuggestion> picked, QSet<QString> taken, quint64 run)
{
    QPointer<ShortcutSuggestionList> self(this);
    for (const ShortcutSuggestion &suggestion : picked) {
        if (!self || self->m_run != run)
            co_return; // a newer refresh names the list now
        if (const auto generated = generatedTrigger(suggestion.id)) {
            taken.insert(triggernaming::normalizedPhrase(*generated));
            continue;
        }
        const auto last = m_lastAttempt.constFind(suggestion.id);
        if (!triggernaming::isDue(last == m_lastAttempt.cend() ? std::nullopt : std::optional<QDateTime>(*last),
                                  m_clock.now()))
            continue;
        m_lastAttempt.insert(suggestion.id, m_clock.now());
        const std::optional<QString> trigger = co_await requestTrigger(suggestion, taken);
        if (!self)
            co_return;
        if (!trigger)
            continue;
        taken.insert(triggernaming::normalizedPhrase(*trigger));
        applyGeneratedTrigger(*trigger, suggestion.id);
    }
    if (self && self->m_run == run)
        setNaming(false);
}

QCoro::Task<std::optional<QString>> ShortcutSuggestionList::requestTrigger(ShortcutSuggestion suggestion,
                                                                           QSet<QString> taken)
{
    QString answer;
    try {
        answer = co_await m_roles.askChat(namingRequest(suggestion.replacementText));
    } catch (const std::exception &e) {
        verboseLog(QStringLiteral("[ShortcutSuggestionList] AI shortcut trigger generation failed: %1")
                       .arg(QString::fromUtf8(e.what())));
        co_return std::nullopt;
    } catch (...) {
        verboseLog(QStringLiteral("[ShortcutSuggestionList] AI shortcut trigger generation failed"));
        co_return std::nullopt;
    }
    co_return triggernaming::cleanGeneratedTrigger(answer, suggestion.replacementText, taken);
}

void ShortcutSuggestionList::applyGeneratedTrigger(const QString &trigger, const QString &id)
{
    m_generated.insert(id, trigger);
    if (const auto edit = editOf(id); edit && edit->trigger)
        return; // the user's own trigger stays
    bool changed = false;
    for (ShortcutSuggestion &s : m_shown) {
        if (s.id == id) {
            s.triggerPhrase = trigger;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT suggestionsChanged();
}

QCoro::Task<void> ShortcutSuggestionList::accept(ShortcutSuggestion suggestion)
{
    if (!m_roles.addEntry)
        co_return;
    QPointer<ShortcutSuggestionList> self(this);
    bool added = false;
    if (suggestion.kind == ShortcutSuggestion::Kind::Word) {
        added = co_await m_roles.addEntry(suggestion.replacementText, suggestion.replacementText, std::nullopt);
    } else {
        const QString definition = suggestion.isSecret ? suggestion.triggerPhrase : suggestion.replacementText;
        added = co_await m_roles.addEntry(suggestion.triggerPhrase, definition, suggestion.replacementText);
    }
    if (self && added)
        forget(suggestion.id);
}

void ShortcutSuggestionList::edit(const ShortcutSuggestion &suggestion, const std::optional<QString> &trigger,
                                  const std::optional<QString> &replacement)
{
    SuggestionEdit stored = editOf(suggestion.id).value_or(SuggestionEdit{});
    if (trigger)
        stored.trigger = trigger;
    if (replacement)
        stored.replacement = replacement;
    m_edits.insert(suggestion.id, stored);
    for (ShortcutSuggestion &s : m_shown) {
        if (s.id != suggestion.id)
            continue;
        if (trigger)
            s.triggerPhrase = *trigger;
        if (replacement)
            s = s.withReplacementText(*replacement);
    }
    Q_EMIT suggestionsChanged();
}

void ShortcutSuggestionList::dismiss(const ShortcutSuggestion &suggestion)
{
    forget(suggestion.id);
}

void ShortcutSuggestionList::forget(const QString &id)
{
    if (m_roles.hide)
        m_roles.hide(id);
    m_edits.remove(id);
    m_shown.removeIf([&id](const ShortcutSuggestion &s) { return s.id == id; });
    Q_EMIT suggestionsChanged();
}

void ShortcutSuggestionList::setNaming(bool naming)
{
    if (naming == m_naming)
        return;
    m_naming = naming;
    Q_EMIT namingChanged(naming);
}

#include "moc_ShortcutSuggestionList.cpp"
