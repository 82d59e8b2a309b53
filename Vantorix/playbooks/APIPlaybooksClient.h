#pragma once
// The playbooks page's calls over the program's REST client.

#include "playbooks/PlaybooksClient.h"

class APIService;

class APIPlaybooksClient : public PlaybooksClient {
public:
    explicit APIPlaybooksClient(APIService &api) : m_api(api) {}

    QCoro::Task<QList<VantorixPlaybook>> fetchPlaybooks() override;
    QCoro::Task<VantorixPlaybook> fetchPlaybook(QString id) override;
    QCoro::Task<VantorixPlaybook> createPlaybook(QString name) override;
    QCoro::Task<VantorixPlaybook> renamePlaybook(QString id, QString name) override;
    QCoro::Task<void> updatePlaybook(QString id, QString name, std::optional<QString> description,
                                     std::optional<QString> systemPrompt,
                                     std::optional<QStringList> triggerPhrases) override;
    QCoro::Task<void> deletePlaybook(QString id) override;
    QCoro::Task<VantorixPlaybookExample> addExample(QString playbookId, QString text) override;
    QCoro::Task<VantorixPlaybookExample> updateExample(QString playbookId, QString exampleId, QString text) override;
    QCoro::Task<void> deleteExample(QString playbookId, QString exampleId) override;

private:
    APIService &m_api;
};
