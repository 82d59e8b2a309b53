#pragma once
// The service of the voice shortcuts page in memory: it keeps shortcuts,
// records each call as "METHOD path" with what it sent, fails the calls it is
// told to, and holds back the next answer of a call until the test releases it.

#include "shortcuts/ShortcutsClient.h"

#include "api/APIError.h"

#include <QCoroSignal>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <memory>

class FakeShortcutsClient : public ShortcutsClient {
public:
    QList<VoiceCommand> stored;
    QStringList calls; // "GET /vantorix/commands" …
    QMap<QString, int> failing; // call → HTTP status
    QList<VoiceCommandCreateInput> created;
    QList<std::pair<QString, VoiceCommandUpdateInput>> updated;
    int nextId = 1;

    // The next call of that kind waits until release() of that call.
    void holdNext(const QString &call)
    {
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        m_toHold[call].append(gate);
    }
    void release(const QString &call)
    {
        if (!m_waiting[call].isEmpty()) {
            std::shared_ptr<QTimer> gate = m_waiting[call].takeFirst();
            gate->start(0);
            m_released.append(gate);
        }
    }

    QCoro::Task<QList<VoiceCommand>> fetchCommands() override
    {
        const QList<VoiceCommand> atCall = stored;
        co_await enter(QStringLiteral("GET /vantorix/commands"));
        // The answer as the service had it when the call was made.
        QList<VoiceCommand> copy = atCall;
        co_return copy;
    }
    QCoro::Task<VoiceCommand> createCommand(VoiceCommandCreateInput input) override
    {
        co_await enter(QStringLiteral("POST /vantorix/commands"));
        created.append(input);
        VoiceCommand c;
        c.id = QStringLiteral("c%1").arg(nextId++);
        c.triggerPhrase = input.triggerPhrase;
        c.matchMode = input.matchMode;
        c.actionType = input.actionType;
        c.actionConfig = input.actionConfig;
        c.iconName = input.iconName;
        c.iconColor = input.iconColor;
        c.isEnabled = input.isEnabled;
        stored.append(c);
        co_return c;
    }
    QCoro::Task<VoiceCommand> updateCommand(QString id, VoiceCommandUpdateInput input) override
    {
        co_await enter(QStringLiteral("PUT /vantorix/commands/") + id);
        updated.append({id, input});
        for (VoiceCommand &c : stored)
            if (c.id == id) {
                c.triggerPhrase = input.triggerPhrase.value_or(c.triggerPhrase);
                c.matchMode = input.matchMode.value_or(c.matchMode);
                c.actionType = input.actionType.value_or(c.actionType);
                c.actionConfig = input.actionConfig.value_or(c.actionConfig);
                c.isEnabled = input.isEnabled.value_or(c.isEnabled);
                VoiceCommand answer = c;
                co_return answer;
            }
        throw APIError::httpError(404);
    }
    QCoro::Task<void> deleteCommand(QString id) override
    {
        co_await enter(QStringLiteral("DELETE /vantorix/commands/") + id);
        stored.removeIf([&](const VoiceCommand &c) { return c.id == id; });
    }

private:
    QMap<QString, QList<std::shared_ptr<QTimer>>> m_toHold;
    QMap<QString, QList<std::shared_ptr<QTimer>>> m_waiting;
    QList<std::shared_ptr<QTimer>> m_released;

    QCoro::Task<void> enter(QString call)
    {
        calls.append(call);
        if (!m_toHold[call].isEmpty()) {
            std::shared_ptr<QTimer> gate = m_toHold[call].takeFirst();
            m_waiting[call].append(gate);
            co_await qCoro(gate.get(), &QTimer::timeout);
        }
        if (failing.contains(call))
            throw APIError::httpError(failing.value(call));
    }
};
