// Playbooks and their examples.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

namespace devservice::routes {

namespace {

const QString kPlaybookId = QStringLiteral("playbook_id");

QJsonObject *findPlaybook(UserData &d, const QString &id)
{
    return findById(d.playbooks, id);
}

QList<QJsonObject *> examplesOf(UserData &d, const QString &playbookId)
{
    return childrenOf(d.examples, kPlaybookId, playbookId);
}

QJsonObject playbookJson(UserData &d, const QJsonObject &playbook, bool withExamples)
{
    QJsonObject o = playbook;
    if (d.playbookUpdatedAt)
        o.insert(QStringLiteral("updated_at"), *d.playbookUpdatedAt);
    if (d.playbooksWithoutCounts)
        return o;
    const auto examples = examplesOf(d, playbook.value(kId).toString());
    o.insert(QStringLiteral("example_count"), examples.size());
    if (withExamples) {
        QJsonArray array;
        for (const QJsonObject *e : examples)
            array << *e;
        o.insert(QStringLiteral("examples"), array);
    }
    return o;
}

// "name", "description", "system_prompt" as strings and "trigger_phrases" as an
// array. The client leaves out what it does not set: a null, an empty text or
// an empty array is refused.
QString readPlaybook(const QJsonObject &body, bool create, QJsonObject *into)
{
    for (const QString &key : {QStringLiteral("description"), QStringLiteral("system_prompt")}) {
        if (body.contains(key) && (body.value(key).isNull() || body.value(key).toString().isEmpty()))
            return QStringLiteral("\"%1\" is left out when it is empty").arg(key);
    }
    const QString phrasesKey = QStringLiteral("trigger_phrases");
    if (body.contains(phrasesKey) && (body.value(phrasesKey).isNull() || body.value(phrasesKey).toArray().isEmpty()))
        return QStringLiteral("\"trigger_phrases\" is left out when it is empty");
    BodyFields f(body);
    const auto name = f.string(QStringLiteral("name"), create);
    const auto description = f.string(QStringLiteral("description"), false);
    const auto prompt = f.string(QStringLiteral("system_prompt"), false);
    const auto phrases = f.stringArray(QStringLiteral("trigger_phrases"), false);
    if (!f.ok())
        return f.error();
    if (name && name->trimmed().isEmpty())
        return QStringLiteral("\"name\" must not be empty");
    if (name)
        into->insert(QStringLiteral("name"), *name);
    if (description)
        into->insert(QStringLiteral("description"), *description);
    if (prompt)
        into->insert(QStringLiteral("system_prompt"), *prompt);
    if (phrases)
        into->insert(QStringLiteral("trigger_phrases"), *phrases);
    return {};
}

QString readExample(const QJsonObject &body, bool create, QJsonObject *into)
{
    BodyFields f(body);
    const auto input = f.string(QStringLiteral("input"), create);
    const auto output = f.string(QStringLiteral("output"), create);
    if (!f.ok())
        return f.error();
    if (input)
        into->insert(QStringLiteral("input"), *input);
    if (output)
        into->insert(QStringLiteral("output"), *output);
    return {};
}

Reply noPlaybook()
{
    return Reply::error(404, QStringLiteral("Playbook not found"));
}

} // namespace

void installPlaybooks(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    // {"without_counts": bool, "updated_at": text or null} for every account's answers.
    service.addRoute("POST", "/__control/playbook-answers", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        for (UserData *d : state.allData()) {
            d->playbooksWithoutCounts = body.value(QStringLiteral("without_counts")).toBool();
            const QJsonValue updated = body.value(QStringLiteral("updated_at"));
            d->playbookUpdatedAt = updated.isString() ? std::optional<QString>(updated.toString()) : std::nullopt;
        }
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });

    service.addRoute("GET", "/vantorix/playbooks", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        QJsonArray array;
        for (const QJsonObject &p : d.playbooks)
            array << playbookJson(d, p, false);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("playbooks"), array},
                                       {QStringLiteral("count"), array.size()}});
    });

    service.addRoute("GET", "/vantorix/playbooks/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        const QJsonObject *p = findPlaybook(d, call.args[0]);
        return p ? ok(QStringLiteral("playbook"), playbookJson(d, *p, true)) : noPlaybook();
    });

    service.addRoute("POST", "/vantorix/playbooks", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        const QString now = DevServiceState::timestamp();
        QJsonObject playbook{
            {kId, state.newId()}, {QStringLiteral("created_at"), now}, {QStringLiteral("updated_at"), now}};
        if (const QString problem = readPlaybook(body, true, &playbook); !problem.isEmpty())
            return Reply::error(400, problem);
        UserData &d = state.data(call.session->userId);
        d.playbooks << playbook;
        return ok(QStringLiteral("playbook"), playbookJson(d, playbook, true), 201);
    });

    service.addRoute("PUT", "/vantorix/playbooks/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        QJsonObject *p = findPlaybook(d, call.args[0]);
        if (!p)
            return noPlaybook();
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        QJsonObject changed = *p;
        if (const QString problem = readPlaybook(body, false, &changed); !problem.isEmpty())
            return Reply::error(400, problem);
        changed.insert(QStringLiteral("updated_at"), DevServiceState::timestamp());
        *p = changed;
        return ok(QStringLiteral("playbook"), playbookJson(d, *p, true));
    });

    service.addRoute("DELETE", "/vantorix/playbooks/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        const QString id = call.args[0];
        if (d.playbooks.removeIf([&](const QJsonObject &p) { return p.value(kId).toString() == id; }) == 0)
            return noPlaybook();
        d.examples.removeIf([&](const QJsonObject &e) { return e.value(kPlaybookId).toString() == id; });
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });

    service.addRoute("POST", "/vantorix/playbooks/{}/examples", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        if (!findPlaybook(d, call.args[0]))
            return noPlaybook();
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        qint64 position = 0;
        for (const QJsonObject *e : examplesOf(d, call.args[0]))
            position = std::max(position, e->value(kPosition).toInteger() + 1);
        QJsonObject example{{kId, state.newId()},
                            {kPlaybookId, call.args[0]},
                            {kPosition, position},
                            {QStringLiteral("created_at"), DevServiceState::timestamp()}};
        if (const QString problem = readExample(body, true, &example); !problem.isEmpty())
            return Reply::error(400, problem);
        d.examples << example;
        return ok(QStringLiteral("example"), example, 201);
    });

    service.addRoute("PUT", "/vantorix/playbooks/{}/examples/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        for (QJsonObject *e : examplesOf(d, call.args[0])) {
            if (e->value(kId).toString() != call.args[1])
                continue;
            QJsonObject body;
            if (!call.jsonObject(&body))
                return badBody();
            QJsonObject changed = *e;
            if (const QString problem = readExample(body, false, &changed); !problem.isEmpty())
                return Reply::error(400, problem);
            *e = changed;
            return ok(QStringLiteral("example"), *e);
        }
        return Reply::error(404, QStringLiteral("Example not found"));
    });

    service.addRoute("DELETE", "/vantorix/playbooks/{}/examples/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        const qsizetype removed = d.examples.removeIf([&](const QJsonObject &e) {
            return e.value(kPlaybookId).toString() == call.args[0] && e.value(kId).toString() == call.args[1];
        });
        if (removed == 0)
            return Reply::error(404, QStringLiteral("Example not found"));
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes
