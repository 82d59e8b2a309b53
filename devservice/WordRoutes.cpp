// Dictionary words: list, add, change, remove.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

namespace devservice::routes {

namespace {

// The word body of add and change: "word" and "definition" always, "shortcut" when given.
QString readWord(const QJsonObject &body, QJsonObject *entry)
{
    BodyFields f(body);
    const auto word = f.string(QStringLiteral("word"), true);
    const auto definition = f.string(QStringLiteral("definition"), false);
    const auto shortcut = f.string(QStringLiteral("shortcut"), false);
    if (!f.ok())
        return f.error();
    if (word->trimmed().isEmpty())
        return QStringLiteral("\"word\" must not be empty");
    entry->insert(QStringLiteral("word"), *word);
    if (definition)
        entry->insert(QStringLiteral("definition"), *definition);
    else
        entry->remove(QStringLiteral("definition"));
    if (shortcut && !shortcut->isEmpty())
        entry->insert(QStringLiteral("shortcut"), *shortcut);
    else
        entry->remove(QStringLiteral("shortcut"));
    return {};
}

} // namespace

void installWords(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/vantorix/words", Auth::Bearer, [&state](Call &call) {
        QJsonArray entries;
        for (const QJsonObject &w : state.data(call.session->userId).words)
            entries << w;
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("entries"), entries},
                                       {QStringLiteral("count"), entries.size()}});
    });

    service.addRoute("POST", "/vantorix/words", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        const QString now = DevServiceState::timestamp();
        QJsonObject entry{{QStringLiteral("id"), state.newId()},
                          {QStringLiteral("created_at"), now},
                          {QStringLiteral("updated_at"), now}};
        if (const QString problem = readWord(body, &entry); !problem.isEmpty())
            return Reply::error(400, problem);
        state.data(call.session->userId).words << entry;
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("word"), entry}}, 201);
    });

    service.addRoute("PUT", "/vantorix/words/{}", Auth::Bearer, [&state](Call &call) {
        for (QJsonObject &entry : state.data(call.session->userId).words) {
            if (entry.value(QStringLiteral("id")).toString() != call.args[0])
                continue;
            QJsonObject body;
            if (!call.jsonObject(&body))
                return badBody();
            QJsonObject changed = entry;
            if (const QString problem = readWord(body, &changed); !problem.isEmpty())
                return Reply::error(400, problem);
            changed.insert(QStringLiteral("updated_at"), DevServiceState::timestamp());
            entry = changed;
            return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("word"), entry}});
        }
        return Reply::error(404, QStringLiteral("Word not found"));
    });

    service.addRoute("DELETE", "/vantorix/words/{}", Auth::Bearer, [&state](Call &call) {
        const qsizetype removed = state.data(call.session->userId).words.removeIf([&](const QJsonObject &w) {
            return w.value(QStringLiteral("id")).toString() == call.args[0];
        });
        if (removed == 0)
            return Reply::error(404, QStringLiteral("Word not found"));
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes
