#include "shortcuts/APIShortcutsClient.h"

#include "api/APIService.h"

QCoro::Task<QList<VoiceCommand>> APIShortcutsClient::fetchCommands()
{
    QList<VoiceCommand> list = co_await m_api.fetchVoiceCommands();
    co_return list;
}

QCoro::Task<VoiceCommand> APIShortcutsClient::createCommand(VoiceCommandCreateInput input)
{
    VoiceCommand made = co_await m_api.createVoiceCommand(std::move(input));
    co_return made;
}

QCoro::Task<VoiceCommand> APIShortcutsClient::updateCommand(QString id, VoiceCommandUpdateInput input)
{
    VoiceCommand changed = co_await m_api.updateVoiceCommand(std::move(id), std::move(input));
    co_return changed;
}

QCoro::Task<void> APIShortcutsClient::deleteCommand(QString id)
{
    co_await m_api.deleteVoiceCommand(std::move(id));
}
