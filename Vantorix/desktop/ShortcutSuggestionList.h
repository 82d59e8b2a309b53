#pragma once
// The clipboard shortcut suggestions as the dictionary page shows them: at
// most 12 from the clipboard usage tracker, leaving out what the dictionary
// holds, each shown with the trigger the user typed, else the one the chat
// model gave, else the tracker's. A text that is secret (flagged, or by the
// secrets classifier) is never offered: accepted, it would reach the
// dictionary that every take sends.
//
// Each refresh starts one naming task, cancelling the one before: it asks the
// chat model for a trigger for each shortcut the user did not name, one
// request at a time, at most once an hour per suggestion, and keeps a trigger
// only when it passes the clean-up checks and no other phrase has it. The
// names and attempts last as long as this object; nothing is stored. Copied
// texts are never logged.
//
// Accepting adds the dictionary entry; only once the service took it is the
// suggestion hidden for good, so a failed add leaves it offered.

#include "desktop/DictionaryWord.h"
#include "desktop/ShortcutSuggestion.h"

#include "api/ChatRecords.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class Clock;

class ShortcutSuggestionList : public QObject {
    Q_OBJECT
public:
    struct Roles {
        // The tracker's suggestions, best first, leaving the phrases out.
        std::function<QList<ShortcutSuggestion>(const QList<DictionaryPhrase> &excluding, int limit)> suggestions;
        // Never offered again.
        std::function<void(const QString &id)> hide;
        // The chat model's answer to the naming request; throws when it fails.
        std::function<QCoro::Task<QString>(QList<ChatRequestMessage> history)> askChat;
        // Adds the entry through the service; true when it was added.
        std::function<QCoro::Task<bool>(QString word, QString definition, std::optional<QString> shortcut)> addEntry;
    };

    static constexpr int kLimit = 12;

    ShortcutSuggestionList(Clock &clock, Roles roles, QObject *parent = nullptr);

    const QList<ShortcutSuggestion> &suggestions() const { return m_shown; }
    std::optional<SuggestionEdit> editOf(const QString &id) const;
    std::optional<QString> generatedTrigger(const QString &id) const;
    bool isNaming() const { return m_naming; }

    // The list built again for these dictionary entries; a new naming task.
    void refresh(const QList<DictionaryWord> &entries);
    QCoro::Task<void> accept(ShortcutSuggestion suggestion);
    void edit(const ShortcutSuggestion &suggestion, const std::optional<QString> &trigger,
              const std::optional<QString> &replacement);
    void dismiss(const ShortcutSuggestion &suggestion);

    // The suggestion as shown: a generated trigger for a shortcut that is not
    // secret, then the user's trigger and replacement.
    ShortcutSuggestion displayed(const ShortcutSuggestion &fromTracker) const;
    // The two messages of the naming request.
    static QList<ChatRequestMessage> namingRequest(const QString &replacement);

Q_SIGNALS:
    void suggestionsChanged();
    void namingChanged(bool naming);

private:
    QCoro::Task<void> name(QList<ShortcutSuggestion> picked, QSet<QString> taken, quint64 run);
    QCoro::Task<std::optional<QString>> requestTrigger(ShortcutSuggestion suggestion, QSet<QString> taken);
    void applyGeneratedTrigger(const QString &trigger, const QString &id);
    void forget(const QString &id);
    void setNaming(bool naming);

    Clock &m_clock;
    Roles m_roles;
    QList<ShortcutSuggestion> m_shown;
    QHash<QString, SuggestionEdit> m_edits;
    QHash<QString, QString> m_generated;
    QHash<QString, QDateTime> m_lastAttempt;
    quint64 m_run = 0;
    bool m_naming = false;
};
