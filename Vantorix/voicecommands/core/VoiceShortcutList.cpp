#include "voicecommands/core/VoiceShortcutList.h"

#include "voicecommands/core/VoiceCommandDictionary.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>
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

QCoro::Task<> VoiceShortcutList::fetchNow()
{
    m_fetching = true;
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

QList<QMap<QString, QString>> VoiceShortcutList::dictionaryEntries() const
{
    return voiceCommandDictionaryEntries(m_commands);
}

std::optional<VoiceShortcutMatch> VoiceShortcutList::match(const QString &transcript) const
{
    return voiceshortcuts::match(m_commands, transcript);
}

#include "moc_VoiceShortcutList.cpp"
