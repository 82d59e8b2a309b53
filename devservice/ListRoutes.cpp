// Lists and their items.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

namespace devservice::routes {

namespace {

const QString kListId = QStringLiteral("list_id");

QJsonObject *findList(UserData &d, const QString &id)
{
    return findById(d.lists, id);
}

QList<QJsonObject *> itemsOf(UserData &d, const QString &listId)
{
    return childrenOf(d.listItems, kListId, listId);
}

QJsonObject listJson(UserData &d, const QJsonObject &list)
{
    QJsonObject o = list;
    o.insert(QStringLiteral("item_count"), itemsOf(d, list.value(kId).toString()).size());
    return o;
}

void touch(QJsonObject &o)
{
    o.insert(QStringLiteral("updated_at"), DevServiceState::timestamp());
}

// Copies the given string keys of the body; `required` names the one that must be there.
QString copyStrings(const QJsonObject &body, const QStringList &keys, const QString &required, QJsonObject *into)
{
    BodyFields f(body);
    QList<std::optional<QString>> values;
    for (const QString &key : keys)
        values << f.string(key, key == required);
    if (!f.ok())
        return f.error();
    for (int i = 0; i < keys.size(); ++i)
        if (values[i])
            into->insert(keys[i], *values[i]);
    return {};
}

} // namespace

void installLists(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/vantorix/lists", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        QList<QJsonObject> lists = d.lists;
        std::stable_sort(lists.begin(), lists.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(kPosition).toInteger() < b.value(kPosition).toInteger();
        });
        QJsonArray array;
        for (const QJsonObject &l : lists)
            array << listJson(d, l);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("lists"), array},
                                       {QStringLiteral("count"), array.size()}});
    });

    service.addRoute("POST", "/vantorix/lists", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        UserData &d = state.data(call.session->userId);
        qint64 position = 0;
        for (const QJsonObject &l : d.lists)
            position = std::max(position, l.value(kPosition).toInteger() + 1);
        const QString now = DevServiceState::timestamp();
        QJsonObject list{{kId, state.newId()},
                         {kPosition, position},
                         {QStringLiteral("created_at"), now},
                         {QStringLiteral("updated_at"), now}};
        const QStringList keys{QStringLiteral("title"), QStringLiteral("color"), QStringLiteral("icon")};
        if (const QString problem = copyStrings(body, keys, QStringLiteral("title"), &list); !problem.isEmpty())
            return Reply::error(400, problem);
        d.lists << list;
        return ok(QStringLiteral("list"), listJson(d, list), 201);
    });

    service.addRoute("PUT", "/vantorix/lists/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        QJsonObject *list = findList(d, call.args[0]);
        if (!list)
            return Reply::error(404, QStringLiteral("List not found"));
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        QJsonObject changed = *list;
        const QStringList keys{QStringLiteral("title"), QStringLiteral("color"), QStringLiteral("icon")};
        if (const QString problem = copyStrings(body, keys, QString(), &changed); !problem.isEmpty())
            return Reply::error(400, problem);
        touch(changed);
        *list = changed;
        return ok(QStringLiteral("list"), listJson(d, *list));
    });

    service.addRoute("DELETE", "/vantorix/lists/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        const QString id = call.args[0];
        if (d.lists.removeIf([&](const QJsonObject &l) { return l.value(kId).toString() == id; }) == 0)
            return Reply::error(404, QStringLiteral("List not found"));
        d.listItems.removeIf([&](const QJsonObject &i) { return i.value(kListId).toString() == id; });
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });

    service.addRoute("GET", "/vantorix/lists/{}/items", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        if (!findList(d, call.args[0]))
            return Reply::error(404, QStringLiteral("List not found"));
        QJsonArray array;
        for (const QJsonObject *item : itemsOf(d, call.args[0]))
            array << *item;
        return Reply::json(QJsonObject{{QStringLiteral("success"), true},
                                       {QStringLiteral("items"), array},
                                       {QStringLiteral("count"), array.size()}});
    });

    service.addRoute("POST", "/vantorix/lists/{}/items", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        QJsonObject *list = findList(d, call.args[0]);
        if (!list)
            return Reply::error(404, QStringLiteral("List not found"));
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        qint64 position = 0;
        for (const QJsonObject *i : itemsOf(d, call.args[0]))
            position = std::max(position, i->value(kPosition).toInteger() + 1);
        const QString now = DevServiceState::timestamp();
        QJsonObject item{{kId, state.newId()},
                         {kListId, call.args[0]},
                         {QStringLiteral("is_completed"), false},
                         {kPosition, position},
                         {QStringLiteral("created_at"), now},
                         {QStringLiteral("updated_at"), now}};
        const QStringList keys{QStringLiteral("content"), QStringLiteral("due_date"), QStringLiteral("notes")};
        if (const QString problem = copyStrings(body, keys, QStringLiteral("content"), &item); !problem.isEmpty())
            return Reply::error(400, problem);
        d.listItems << item;
        touch(*list);
        return ok(QStringLiteral("item"), item, 201);
    });

    service.addRoute("PUT", "/vantorix/lists/{}/items/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        for (QJsonObject *item : itemsOf(d, call.args[0])) {
            if (item->value(kId).toString() != call.args[1])
                continue;
            QJsonObject body;
            if (!call.jsonObject(&body))
                return badBody();
            QJsonObject changed = *item;
            const QStringList keys{QStringLiteral("content"), QStringLiteral("due_date"), QStringLiteral("notes")};
            QString problem = copyStrings(body, keys, QString(), &changed);
            BodyFields f(body);
            const auto done = f.boolean(QStringLiteral("is_completed"), false);
            if (problem.isEmpty() && !f.ok())
                problem = f.error();
            if (!problem.isEmpty())
                return Reply::error(400, problem);
            if (done)
                changed.insert(QStringLiteral("is_completed"), *done);
            touch(changed);
            *item = changed;
            return ok(QStringLiteral("item"), *item);
        }
        return Reply::error(404, QStringLiteral("Item not found"));
    });

    service.addRoute("DELETE", "/vantorix/lists/{}/items/{}", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        const qsizetype removed = d.listItems.removeIf([&](const QJsonObject &i) {
            return i.value(kListId).toString() == call.args[0] && i.value(kId).toString() == call.args[1];
        });
        if (removed == 0)
            return Reply::error(404, QStringLiteral("Item not found"));
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes
