#pragma once
// The voice shortcuts page's calls over the program's REST client.

#include "shortcuts/ShortcutsClient.h"

class APIService;

class APIShortcutsClient : public ShortcutsClient {
public:
    explicit APIShortcutsClient(APIService &api) : m_api(api) {}

    QCoro::Task<QList<VoiceCommand>> fetchCommands() override;
    QCoro::Task<VoiceCommand> createCommand(VoiceCommandCreateInput input) override;
    QCoro::Task<VoiceCommand> updateCommand(QString id, VoiceCommandUpdateInput input) override;
    QCoro::Task<void> deleteCommand(QString id) override;

private:
    APIService &m_api;
};
