#include "voicecommands/core/VoiceShortcutList.h"

#include "voicecommands/core/VoiceCommandDictionary.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace {
constexpr qint64 kFreshMs = 300 * 1000;
}

VoiceShortcutList::VoiceShortcutList(Fetch fetch, Clock &clock, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_clock(clock)
{}

void VoiceShortcutList::loadIfNeeded()
{
    if (m_fetching || !m_fetch)
        return;
    if (m_fetchedAtMs && !m_commands.isEmpty() && m_clock.monotonicMs() - *m_fetchedAtMs < kFreshMs)
        return;
    fetchNow();
}

QCoro::Task<> VoiceShortcutList::fetchCommands()
{
    if (!m_fetch)
        co_return;
    co_await fetchNow();
}

QCoro::Task<> VoiceShortcutList::fetchNow()
{
    m_fetching = true;
    const quint64 generation = ++m_fetchGeneration;
    QPointer<VoiceShortcutList> self(this);
    std::optional<QList<VoiceCommand>> fetched;
    QString failure;
    try {
        fetched = co_await m_fetch();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // A fetch started after this one (a change the user made) has the newer list.
    if (generation != m_fetchGeneration)
        co_return;
    m_fetching = false;
    if (!fetched) {
        verboseLog(QStringLiteral("[VoiceShortcutList] Failed to load voice commands: %1").arg(failure));
        co_return;
    }
    m_fetchedAtMs = m_clock.monotonicMs();
    m_commands.clear();
    for (const VoiceCommand &command : *fetched)
        if (command.isEnabled)
            m_commands << command;
    verboseLog(QStringLiteral("[VoiceShortcutList] Loaded %1 commands (%2 enabled)")
                   .arg(fetched->size())
                   .arg(m_commands.size()));
    Q_EMIT commandsChanged();
}

QList<ActionCatalogEntry> VoiceShortcutList::builtInActions()
{
    return {
        {QStringLiteral("open_web_page"), QStringLiteral("Open Web Page"),
         QStringLiteral("Open a web page in the default browser"), QStringLiteral("globe"), QStringLiteral("#007AFF"),
         QStringLiteral("builtin")},
        {QStringLiteral("open_app"), QStringLiteral("Open App"), QStringLiteral("Launch a specific application"),
         QStringLiteral("app.badge"), QStringLiteral("#FF9500"), QStringLiteral("builtin")},
    };
}

QCoro::Task<> VoiceShortcutList::fetchActionsCatalog()
{
    QPointer<VoiceShortcutList> self(this);
    std::optional<QList<ActionCatalogEntry>> fetched;
    QString failure = QStringLiteral("no catalogue source");
    if (m_fetchCatalog) {
        try {
            auto fetch = m_fetchCatalog();
            fetched = co_await std::move(fetch);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!self)
        co_return;
    if (!fetched) {
        verboseLog(QStringLiteral("[VoiceShortcutList] Failed to fetch actions catalog: %1").arg(failure));
        if (m_actionsCatalog.isEmpty()) {
            m_actionsCatalog = builtInActions();
            Q_EMIT actionsCatalogChanged();
        }
        co_return;
    }
    QList<ActionCatalogEntry> catalogue = *fetched;
    const auto has = [&catalogue](const QString &id) {
        return std::any_of(catalogue.cbegin(), catalogue.cend(),
                           [&id](const ActionCatalogEntry &entry) { return entry.id == id; });
    };
    const QList<ActionCatalogEntry> builtIn = builtInActions();
    if (!has(builtIn.at(1).id))
        catalogue.prepend(builtIn.at(1));
    if (!has(builtIn.at(0).id))
        catalogue.prepend(builtIn.at(0));
    m_actionsCatalog = catalogue;
    verboseLog(QStringLiteral("[VoiceShortcutList] Loaded %1 actions").arg(m_actionsCatalog.size()));
    Q_EMIT actionsCatalogChanged();
}

QList<QMap<QString, QString>> VoiceShortcutList::dictionaryEntries() const
{
    return voiceCommandDictionaryEntries(m_commands);
}

std::optional<VoiceShortcutMatch> VoiceShortcutList::match(const QString &transcript) const
{
    return voiceshortcuts::match(m_commands, transcript);
}

#include "moc_VoiceShortcutList.cpp"
