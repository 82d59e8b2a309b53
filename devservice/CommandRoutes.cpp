// Voice commands: list, catalogue, create, change, delete, execute.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace devservice::routes {

namespace {

const QStringList kMatchModes{QStringLiteral("exact"), QStringLiteral("starts_with"), QStringLiteral("contains")};

// A chain of steps stored under "_actions": the JSON text of a list of
// objects, each with "id", "action_type" and "action_config"; else what is wrong.
QString chainProblem(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return QStringLiteral("\"_actions\" must be the JSON text of a list of steps");
    for (const QJsonValue &step : doc.array()) {
        const QJsonObject o = step.toObject();
        if (!step.isObject() || !o.value(QStringLiteral("id")).isString()
            || !o.value(QStringLiteral("action_type")).isString()
            || !o.value(QStringLiteral("action_config")).isObject())
            return QStringLiteral("each step of \"_actions\" needs \"id\", \"action_type\" and \"action_config\"");
    }
    return {};
}

// Reads the eight command fields; with `create` every one but "action_config" is required.
QString readCommand(const QJsonObject &body, bool create, QJsonObject *into)
{
    BodyFields f(body);
    const auto trigger = f.string(QStringLiteral("trigger_phrase"), create);
    const auto mode = f.string(QStringLiteral("match_mode"), create);
    const auto action = f.string(QStringLiteral("action_type"), create);
    const auto config = f.stringMap(QStringLiteral("action_config"), false);
    const auto icon = f.string(QStringLiteral("icon_name"), create);
    const auto color = f.string(QStringLiteral("icon_color"), create);
    const auto enabled = f.boolean(QStringLiteral("is_enabled"), create);
    const auto order = f.integer(QStringLiteral("sort_order"), create);
    if (!f.ok())
        return f.error();
    if (trigger && trigger->trimmed().isEmpty())
        return QStringLiteral("\"trigger_phrase\" must not be empty");
    if (mode && !kMatchModes.contains(*mode))
        return QStringLiteral("\"match_mode\" must be exact, starts_with or contains");
    // The client leaves an empty configuration out of a new shortcut.
    if (create && config && config->isEmpty())
        return QStringLiteral("\"action_config\" must be left out when empty");
    if (config && config->contains(QStringLiteral("_actions"))) {
        if (const QString problem = chainProblem(config->value(QStringLiteral("_actions")).toString());
            !problem.isEmpty())
            return problem;
    }
    if (trigger)
        into->insert(QStringLiteral("trigger_phrase"), *trigger);
    if (mode)
        into->insert(QStringLiteral("match_mode"), *mode);
    if (action)
        into->insert(QStringLiteral("action_type"), *action);
    if (config)
        into->insert(QStringLiteral("action_config"), *config);
    else if (create)
        into->insert(QStringLiteral("action_config"), QJsonObject{});
    if (icon)
        into->insert(QStringLiteral("icon_name"), *icon);
    if (color)
        into->insert(QStringLiteral("icon_color"), *color);
    if (enabled)
        into->insert(QStringLiteral("is_enabled"), *enabled);
    if (order)
        into->insert(QStringLiteral("sort_order"), *order);
    return {};
}

} // namespace

void installCommands(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/vantorix/commands", Auth::Bearer, [&state](Call &call) {
        QList<QJsonObject> commands = state.data(call.session->userId).commands;
        std::stable_sort(commands.begin(), commands.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("sort_order")).toInteger()
                < b.value(QStringLiteral("sort_order")).toInteger();
        });
        QJsonArray array;
        for (const QJsonObject &c : commands)
            array << c;
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("commands"), array},
                                       {QStringLiteral("count"), array.size()}});
    });

    service.addRoute("GET", "/vantorix/commands/actions", Auth::Bearer, [&state](Call &) {
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("actions"), state.actionsCatalog},
                                       {QStringLiteral("count"), state.actionsCatalog.size()}});
    });

    // The actions catalogue "/vantorix/commands/actions" serves, as given.
    service.addRoute("POST", "/__control/actions", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("actions")).isArray())
            return badBody(QStringLiteral("\"actions\" is required"));
        state.actionsCatalog = body.value(QStringLiteral("actions")).toArray();
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });

    service.addRoute("POST", "/vantorix/commands", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        QJsonObject command{{QStringLiteral("id"), state.newId()}};
        if (const QString problem = readCommand(body, true, &command); !problem.isEmpty())
            return Reply::error(400, problem);
        state.data(call.session->userId).commands << command;
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("command"), command}}, 201);
    });

    service.addRoute("POST", "/vantorix/commands/execute", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto id = f.string(QStringLiteral("command_id"), true);
        const auto text = f.string(QStringLiteral("transcribed_text"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        const QJsonObject *command = findById(state.data(call.session->userId).commands, *id);
        if (!command)
            return Reply::error(404, QStringLiteral("Command not found"));
        const QString action = command->value(QStringLiteral("action_type")).toString();
        return Reply::json(
            QJsonObject{{QStringLiteral("success"), true},
                        {QStringLiteral("result"), QStringLiteral("Ran %1 for \"%2\"").arg(action, *text)},
                        {QStringLiteral("icon_name"), command->value(QStringLiteral("icon_name"))},
                        {QStringLiteral("icon_color"), command->value(QStringLiteral("icon_color"))},
                        {QStringLiteral("action_type"), action}});
    });

    service.addRoute("PUT", "/vantorix/commands/{}", Auth::Bearer, [&state](Call &call) {
        QJsonObject *command = findById(state.data(call.session->userId).commands, call.args[0]);
        if (!command)
            return Reply::error(404, QStringLiteral("Command not found"));
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        QJsonObject changes;
        if (const QString problem = readCommand(body, false, &changes); !problem.isEmpty())
            return Reply::error(400, problem);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            command->insert(it.key(), it.value());
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("command"), *command}});
    });

    service.addRoute("DELETE", "/vantorix/commands/{}", Auth::Bearer, [&state](Call &call) {
        QList<QJsonObject> &commands = state.data(call.session->userId).commands;
        const qsizetype removed = commands.removeIf(
            [&](const QJsonObject &c) { return c.value(QStringLiteral("id")).toString() == call.args[0]; });
        if (removed == 0)
            return Reply::error(404, QStringLiteral("Command not found"));
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes
