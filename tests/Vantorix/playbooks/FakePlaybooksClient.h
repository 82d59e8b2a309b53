#pragma once
// The service of the playbooks page in memory: it keeps playbooks and
// examples, records each call as "METHOD path", fails the calls it is told
// to, and holds back a call's answer until the test releases it.

#include "playbooks/PlaybooksClient.h"

#include "api/APIError.h"
#include "foundation/StrictJson.h"

#include <QCoroSignal>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <memory>

class FakePlaybooksClient : public PlaybooksClient {
public:
    QList<VantorixPlaybook> stored;
    QStringList calls; // "GET /vantorix/playbooks/a" …
    QMap<QString, int> failing; // call → HTTP status
    QMap<QString, QString> unreadable; // call → the decoder's error for an answer that does not decode
    QMap<QString, std::shared_ptr<QTimer>> held; // call → its gate
    struct Update {
        QString name;
        std::optional<QString> description, systemPrompt;
        std::optional<QStringList> triggers;
    };
    QList<Update> updates;
    QStringList exampleTexts;
    bool renameAnswerHasCounts = true;
    int nextId = 1;

    // Calls of that kind wait until release().
    void hold(const QString &call)
    {
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        held.insert(call, gate);
    }
    void release(const QString &call)
    {
        if (std::shared_ptr<QTimer> gate = held.take(call)) {
            gate->start(0);
            releasedGates.append(gate);
        }
    }

    VantorixPlaybook *find(const QString &id)
    {
        for (VantorixPlaybook &p : stored)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    QCoro::Task<QList<VantorixPlaybook>> fetchPlaybooks() override
    {
        co_await enter(QStringLiteral("GET /vantorix/playbooks"));
        QList<VantorixPlaybook> copy = stored;
        co_return copy;
    }
    QCoro::Task<VantorixPlaybook> fetchPlaybook(QString id) override
    {
        co_await enter(QStringLiteral("GET /vantorix/playbooks/") + id);
        VantorixPlaybook *p = find(id);
        if (!p)
            throw APIError::httpError(404);
        VantorixPlaybook copy = *p;
        co_return copy;
    }
    QCoro::Task<VantorixPlaybook> createPlaybook(QString name) override
    {
        co_await enter(QStringLiteral("POST /vantorix/playbooks"));
        VantorixPlaybook p;
        p.id = QStringLiteral("pb%1").arg(nextId++);
        p.name = name;
        p.example_count = 0;
        p.examples = QList<VantorixPlaybookExample>();
        stored.append(p);
        co_return p;
    }
    QCoro::Task<VantorixPlaybook> renamePlaybook(QString id, QString name) override
    {
        co_await enter(QStringLiteral("PUT /vantorix/playbooks/") + id);
        VantorixPlaybook *p = find(id);
        if (!p)
            throw APIError::httpError(404);
        p->name = name;
        VantorixPlaybook answer = *p;
        if (!renameAnswerHasCounts) {
            answer.example_count.reset();
            answer.examples.reset();
        }
        co_return answer;
    }
    QCoro::Task<void> updatePlaybook(QString id, QString name, std::optional<QString> description,
                                     std::optional<QString> systemPrompt,
                                     std::optional<QStringList> triggerPhrases) override
    {
        co_await enter(QStringLiteral("PUT /vantorix/playbooks/") + id);
        updates.append({name, description, systemPrompt, triggerPhrases});
        if (VantorixPlaybook *p = find(id)) {
            p->name = name;
            p->description = description;
            p->system_prompt = systemPrompt;
            p->trigger_phrases = triggerPhrases;
        }
    }
    QCoro::Task<void> deletePlaybook(QString id) override
    {
        co_await enter(QStringLiteral("DELETE /vantorix/playbooks/") + id);
        stored.removeIf([&](const VantorixPlaybook &p) { return p.id == id; });
    }
    QCoro::Task<VantorixPlaybookExample> addExample(QString playbookId, QString text) override
    {
        co_await enter(QStringLiteral("POST /vantorix/playbooks/") + playbookId + QStringLiteral("/examples"));
        exampleTexts.append(text);
        VantorixPlaybookExample e;
        e.id = QStringLiteral("ex%1").arg(nextId++);
        e.playbook_id = playbookId;
        e.input = text;
        e.output = text;
        if (VantorixPlaybook *p = find(playbookId)) {
            QList<VantorixPlaybookExample> list = p->examples.value_or(QList<VantorixPlaybookExample>());
            list.append(e);
            p->examples = list;
            p->example_count = list.size();
        }
        co_return e;
    }
    QCoro::Task<VantorixPlaybookExample> updateExample(QString playbookId, QString exampleId, QString text) override
    {
        co_await enter(QStringLiteral("PUT /vantorix/playbooks/") + playbookId + QStringLiteral("/examples/")
                       + exampleId);
        exampleTexts.append(text);
        VantorixPlaybookExample e;
        e.id = exampleId;
        e.playbook_id = playbookId;
        e.input = text;
        e.output = text;
        co_return e;
    }
    QCoro::Task<void> deleteExample(QString playbookId, QString exampleId) override
    {
        co_await enter(QStringLiteral("DELETE /vantorix/playbooks/") + playbookId + QStringLiteral("/examples/")
                       + exampleId);
    }

private:
    QList<std::shared_ptr<QTimer>> releasedGates;

    QCoro::Task<void> enter(QString call)
    {
        calls.append(call);
        if (std::shared_ptr<QTimer> gate = held.value(call))
            co_await qCoro(gate.get(), &QTimer::timeout);
        if (failing.contains(call))
            throw APIError::httpError(failing.value(call));
        if (unreadable.contains(call))
            throw json::DecodingError(unreadable.value(call));
    }
};
