#pragma once
// The user's voice shortcuts as this device last fetched them: fetched again at
// a take start unless the list is fresh (under 300 s old and not empty), and
// offered to the dictionary payload as one entry per trigger phrase. Only
// enabled shortcuts are kept, in the service's order. It also holds the
// catalogue of action types a shortcut editor offers, completed with the two
// built-in ones.

#include "foundation/VoiceCommand.h"
#include "voicecommands/core/VoiceShortcutMatch.h"

#include <QCoroTask>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Clock;

class VoiceShortcutList : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QList<VoiceCommand>>()>;
    using FetchCatalog = std::function<QCoro::Task<QList<ActionCatalogEntry>>()>;

    VoiceShortcutList(Fetch fetch, Clock &clock, QObject *parent = nullptr);

    // Where the catalogue of action types comes from; unset, a fetch fails.
    void setCatalogFetch(FetchCatalog fetch) { m_fetchCatalog = std::move(fetch); }
    // Replaces the catalogue with the service's, the built-in entries that it
    // lacks put first ("open_web_page", then "open_app"). A failed fetch keeps
    // the catalogue, or gives the two built-in entries when it was empty.
    // Never throws.
    QCoro::Task<> fetchActionsCatalog();
    QList<ActionCatalogEntry> actionsCatalog() const { return m_actionsCatalog; }
    static QList<ActionCatalogEntry> builtInActions();

    // Starts a fetch unless the list is fresh or a fetch is running. A failed
    // fetch keeps the list as it was.
    void loadIfNeeded();
    // Forgets when the list was fetched, so the next load fetches it whatever its age.
    void invalidate() { m_fetchedAtMs.reset(); }
    // Fetches the list now (after a change the user made) and returns once it
    // has arrived or failed; a failure keeps the list as it was.
    QCoro::Task<> fetchCommands();
    QList<VoiceCommand> commands() const { return m_commands; }
    QList<QMap<QString, QString>> dictionaryEntries() const;
    // The shortcut the transcript triggers (voiceshortcuts::match over the list).
    std::optional<VoiceShortcutMatch> match(const QString &transcript) const;

Q_SIGNALS:
    void commandsChanged();
    void actionsCatalogChanged();

private:
    QCoro::Task<> fetchNow();

    Fetch m_fetch;
    FetchCatalog m_fetchCatalog;
    QList<ActionCatalogEntry> m_actionsCatalog;
    Clock &m_clock;
    QList<VoiceCommand> m_commands;
    std::optional<qint64> m_fetchedAtMs;
    bool m_fetching = false;
    quint64 m_fetchGeneration = 0;
};
