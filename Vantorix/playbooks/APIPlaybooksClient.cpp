#include "playbooks/APIPlaybooksClient.h"

#include "api/APIService.h"
#include "foundation/StrictJson.h"

#include <QJsonDocument>
#include <QJsonObject>

QCoro::Task<QList<VantorixPlaybook>> APIPlaybooksClient::fetchPlaybooks()
{
    QList<VantorixPlaybook> list = co_await m_api.fetchPlaybooks();
    co_return list;
}

QCoro::Task<VantorixPlaybook> APIPlaybooksClient::fetchPlaybook(QString id)
{
    VantorixPlaybook playbook = co_await m_api.fetchPlaybook(id);
    co_return playbook;
}

QCoro::Task<VantorixPlaybook> APIPlaybooksClient::createPlaybook(QString name)
{
    VantorixPlaybook playbook = co_await m_api.createPlaybook(name);
    co_return playbook;
}

QCoro::Task<VantorixPlaybook> APIPlaybooksClient::renamePlaybook(QString id, QString name)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    const QByteArray answer = co_await m_api.structuredRequest(
        QStringLiteral("/vantorix/playbooks/") + APIService::pathSegment(id), QStringLiteral("PUT"),
        QJsonDocument(body).toJson(QJsonDocument::Compact));
    co_return SinglePlaybookResponse::fromJson(json::parseObject(answer)).playbook;
}

QCoro::Task<void> APIPlaybooksClient::updatePlaybook(QString id, QString name, std::optional<QString> description,
                                                     std::optional<QString> systemPrompt,
                                                     std::optional<QStringList> triggerPhrases)
{
    co_await m_api.updatePlaybook(id, name, description, systemPrompt, triggerPhrases);
}

QCoro::Task<void> APIPlaybooksClient::deletePlaybook(QString id)
{
    co_await m_api.deletePlaybook(id);
}

QCoro::Task<VantorixPlaybookExample> APIPlaybooksClient::addExample(QString playbookId, QString text)
{
    VantorixPlaybookExample example = co_await m_api.addPlaybookExample(playbookId, text, text);
    co_return example;
}

QCoro::Task<VantorixPlaybookExample> APIPlaybooksClient::updateExample(QString playbookId, QString exampleId,
                                                                       QString text)
{
    VantorixPlaybookExample example = co_await m_api.updatePlaybookExample(playbookId, exampleId, text, text);
    co_return example;
}

QCoro::Task<void> APIPlaybooksClient::deleteExample(QString playbookId, QString exampleId)
{
    co_await m_api.deletePlaybookExample(playbookId, exampleId);
}
