#pragma once
// The on-device chat model's daemon ("llm_server.py", the model folder as its
// one argument): a request carries "prompt", "history" and "max_tokens"; its
// reply is a run of "token" lines closed by "done" true or an "error".

#include "localmodels/LocalDaemon.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class LLMDaemon : public LocalDaemon {
public:
    LLMDaemon(const QString &python, const QString &script, const QString &modelFolder, Scheduler &scheduler,
              ProcessFactory processes, QObject *parent = nullptr);

    static constexpr qint64 kReadyTimeoutMs = 180000;

    struct Turn {
        QString role; // "user" or "assistant"
        QString content;
    };
    // Each piece of the answer goes to `piece` as it arrives. None when the
    // answer is complete, else the error's text.
    QCoro::Task<std::optional<QString>> generate(QString prompt, QList<Turn> history, int maxTokens,
                                                 std::function<void(const QString &)> piece);
};
