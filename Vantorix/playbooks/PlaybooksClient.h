#pragma once
// What the playbooks page asks of the service. APIPlaybooksClient sends it
// through the program's REST client; a failure throws the client's error.

#include "api/PlaybookRecords.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class PlaybooksClient {
public:
    virtual ~PlaybooksClient() = default;
    virtual QCoro::Task<QList<VantorixPlaybook>> fetchPlaybooks() = 0;
    virtual QCoro::Task<VantorixPlaybook> fetchPlaybook(QString id) = 0;
    virtual QCoro::Task<VantorixPlaybook> createPlaybook(QString name) = 0;
    // PUT of the name alone; the answer's playbook.
    virtual QCoro::Task<VantorixPlaybook> renamePlaybook(QString id, QString name) = 0;
    virtual QCoro::Task<void> updatePlaybook(QString id, QString name, std::optional<QString> description,
                                             std::optional<QString> systemPrompt,
                                             std::optional<QStringList> triggerPhrases) = 0;
    virtual QCoro::Task<void> deletePlaybook(QString id) = 0;
    // The example's text goes out as its input and its output.
    virtual QCoro::Task<VantorixPlaybookExample> addExample(QString playbookId, QString text) = 0;
    virtual QCoro::Task<VantorixPlaybookExample> updateExample(QString playbookId, QString exampleId, QString text) = 0;
    virtual QCoro::Task<void> deleteExample(QString playbookId, QString exampleId) = 0;
};
