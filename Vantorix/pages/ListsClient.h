#pragma once
// What the lists page asks of the service. APIListsClient sends it through
// the program's REST client; a failure throws the client's error.

#include "api/ListRecords.h"

#include <QCoroTask>
#include <QString>

class APIService;

class ListsClient {
public:
    virtual ~ListsClient() = default;
    virtual QCoro::Task<QList<VantorixList>> fetchLists() = 0;
    // The title alone (no colour or symbol).
    virtual QCoro::Task<VantorixList> createList(QString title) = 0;
    virtual QCoro::Task<VantorixList> renameList(QString id, QString title) = 0;
    virtual QCoro::Task<void> deleteList(QString id) = 0;
    virtual QCoro::Task<QList<VantorixListItem>> fetchItems(QString listId) = 0;
    // The content alone (no due date or notes).
    virtual QCoro::Task<VantorixListItem> createItem(QString listId, QString content) = 0;
    virtual QCoro::Task<VantorixListItem> setCompleted(QString listId, QString itemId, bool completed) = 0;
    virtual QCoro::Task<void> deleteItem(QString listId, QString itemId) = 0;
};

class APIListsClient : public ListsClient {
public:
    explicit APIListsClient(APIService &api) : m_api(api) {}
    QCoro::Task<QList<VantorixList>> fetchLists() override;
    QCoro::Task<VantorixList> createList(QString title) override;
    QCoro::Task<VantorixList> renameList(QString id, QString title) override;
    QCoro::Task<void> deleteList(QString id) override;
    QCoro::Task<QList<VantorixListItem>> fetchItems(QString listId) override;
    QCoro::Task<VantorixListItem> createItem(QString listId, QString content) override;
    QCoro::Task<VantorixListItem> setCompleted(QString listId, QString itemId, bool completed) override;
    QCoro::Task<void> deleteItem(QString listId, QString itemId) override;

private:
    APIService &m_api;
};
