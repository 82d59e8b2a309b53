#include "pages/ListsClient.h"

#include "api/APIService.h"

QCoro::Task<QList<VantorixList>> APIListsClient::fetchLists()
{
    auto request = m_api.fetchLists();
    co_return co_await std::move(request);
}

QCoro::Task<VantorixList> APIListsClient::createList(QString title)
{
    auto request = m_api.createList(title);
    co_return co_await std::move(request);
}

QCoro::Task<VantorixList> APIListsClient::renameList(QString id, QString title)
{
    auto request = m_api.updateList(id, title);
    co_return co_await std::move(request);
}

QCoro::Task<void> APIListsClient::deleteList(QString id)
{
    auto request = m_api.deleteList(id);
    co_await std::move(request);
}

QCoro::Task<QList<VantorixListItem>> APIListsClient::fetchItems(QString listId)
{
    auto request = m_api.fetchListItems(listId);
    co_return co_await std::move(request);
}

QCoro::Task<VantorixListItem> APIListsClient::createItem(QString listId, QString content)
{
    auto request = m_api.createListItem(listId, content);
    co_return co_await std::move(request);
}

QCoro::Task<VantorixListItem> APIListsClient::setCompleted(QString listId, QString itemId, bool completed)
{
    auto request = m_api.setListItemCompleted(listId, itemId, completed);
    co_return co_await std::move(request);
}

QCoro::Task<void> APIListsClient::deleteItem(QString listId, QString itemId)
{
    auto request = m_api.deleteListItem(listId, itemId);
    co_await std::move(request);
}
