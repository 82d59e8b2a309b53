#pragma once
// The lists service in memory: it keeps lists and items, records each call
// as "METHOD path", fails the calls it is told to, and holds back a call's
// answer until the test releases it.

#include "pages/ListsClient.h"

#include "api/APIError.h"

#include <QCoroSignal>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <memory>

class FakeListsClient : public ListsClient {
public:
    QList<VantorixList> lists;
    QMap<QString, QList<VantorixListItem>> items; // list id → items
    QStringList calls;
    QMap<QString, int> failing; // call → HTTP status
    QMap<QString, std::shared_ptr<QTimer>> held;
    QList<bool> completions; // the "is_completed" values sent
    int nextId = 1;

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
            released.append(gate);
        }
    }
    VantorixList *find(const QString &id)
    {
        for (VantorixList &l : lists)
            if (l.id == id)
                return &l;
        return nullptr;
    }

    QCoro::Task<QList<VantorixList>> fetchLists() override
    {
        co_await enter(QStringLiteral("GET /lists"));
        QList<VantorixList> copy = lists;
        for (VantorixList &l : copy)
            l.item_count = items.value(l.id).size();
        co_return copy;
    }
    QCoro::Task<VantorixList> createList(QString title) override
    {
        co_await enter(QStringLiteral("POST /lists"));
        VantorixList l;
        l.id = QStringLiteral("l%1").arg(nextId++);
        l.title = title;
        lists.append(l);
        co_return l;
    }
    QCoro::Task<VantorixList> renameList(QString id, QString title) override
    {
        co_await enter(QStringLiteral("PUT /lists/") + id);
        VantorixList *l = find(id);
        if (!l)
            throw APIError::httpError(404);
        l->title = title;
        VantorixList copy = *l;
        co_return copy;
    }
    QCoro::Task<void> deleteList(QString id) override
    {
        co_await enter(QStringLiteral("DELETE /lists/") + id);
        lists.removeIf([&](const VantorixList &l) { return l.id == id; });
        items.remove(id);
    }
    QCoro::Task<QList<VantorixListItem>> fetchItems(QString listId) override
    {
        co_await enter(QStringLiteral("GET /lists/") + listId + QStringLiteral("/items"));
        QList<VantorixListItem> copy = items.value(listId);
        co_return copy;
    }
    QCoro::Task<VantorixListItem> createItem(QString listId, QString content) override
    {
        co_await enter(QStringLiteral("POST /lists/") + listId + QStringLiteral("/items"));
        VantorixListItem i;
        i.id = QStringLiteral("i%1").arg(nextId++);
        i.list_id = listId;
        i.content = content;
        items[listId].append(i);
        co_return i;
    }
    QCoro::Task<VantorixListItem> setCompleted(QString listId, QString itemId, bool completed) override
    {
        co_await enter(QStringLiteral("PUT /lists/") + listId + QStringLiteral("/items/") + itemId);
        completions.append(completed);
        for (VantorixListItem &i : items[listId]) {
            if (i.id == itemId) {
                i.is_completed = completed;
                VantorixListItem copy = i;
                co_return copy;
            }
        }
        throw APIError::httpError(404);
    }
    QCoro::Task<void> deleteItem(QString listId, QString itemId) override
    {
        co_await enter(QStringLiteral("DELETE /lists/") + listId + QStringLiteral("/items/") + itemId);
        items[listId].removeIf([&](const VantorixListItem &i) { return i.id == itemId; });
    }

private:
    QList<std::shared_ptr<QTimer>> released;

    QCoro::Task<void> enter(QString call)
    {
        calls.append(call);
        if (std::shared_ptr<QTimer> gate = held.value(call))
            co_await qCoro(gate.get(), &QTimer::timeout);
        if (failing.contains(call))
            throw APIError::httpError(failing.value(call));
    }
};
