#pragma once
// What the lists page shows and does: the user's lists as cards, the
// list-name composer (a new list or a new title), and the open list's items
// with their composer. Everything lives on the service: nothing changes on
// screen before the service answered, so a failure needs no roll-back.
//
// An answer that arrives after the user went back or opened another list
// changes nothing of what is open; of two overlapping loads of the lists, an
// older answer never replaces a newer one.

#include "pages/ListsClient.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class NotificationCenter;

class ListsPageModel : public QObject {
    Q_OBJECT
public:
    enum class Overview { Loading, Failed, Cards, Empty };
    enum class HeaderButton { Cancel, NewList, Rename };

    ListsPageModel(ListsClient &client, NotificationCenter &notifications, std::function<void()> backToHome,
                   QObject *parent = nullptr);

    const QList<VantorixList> &lists() const { return m_lists; }
    const std::optional<VantorixList> &selectedList() const { return m_selected; }
    const QList<VantorixListItem> &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    bool isLoadingItems() const { return m_loadingItems; }
    std::optional<QString> error() const { return m_error; }

    // The header: the open list's title or "Lists", the counts, the back
    // control's label while a list is open, and its trailing button.
    QString title() const;
    QString subtitle() const;
    std::optional<QString> backLabel() const;
    HeaderButton headerButton() const;
    Overview overview() const;

    // The list-name composer.
    bool showsComposer() const { return m_composer; }
    std::optional<QString> editingListId() const { return m_editingListId; }
    QString listNameDraft() const { return m_listNameDraft; }
    void setListNameDraft(const QString &text);
    bool canSubmitListName() const;

    // The open list's item composer; a failed addition puts its text back
    // when the field is still empty and says why.
    QString newItemText() const { return m_newItemText; }
    void setNewItemText(const QString &text);
    std::optional<QString> itemError() const { return m_itemError; }

    // The page came on screen, or Retry.
    void reloadLists();
    void goBack();
    void headerButtonTapped();
    void openNewListComposer();
    void startRenaming(const VantorixList &list);
    void closeComposer();
    void submitListName();
    void deleteList(const VantorixList &list);
    void selectList(const VantorixList &list);
    void addItem();
    void toggleItem(const VantorixListItem &item);
    void deleteItem(const VantorixListItem &item);

    // "1 item" or "N items"; a list whose count is missing has 0.
    static QString itemCountText(const std::optional<qint64> &count);
    // "#3366FF" or "3366FF": that colour; anything else: the accent.
    static QColor listColor(const std::optional<QString> &color, const QColor &accent);

Q_SIGNALS:
    void changed();

private:
    void resetAndReload();
    void clearSelection();
    QCoro::Task<void> loadLists();
    QCoro::Task<void> loadItems(QString listId, quint64 generation);
    QCoro::Task<void> create(QString title);
    QCoro::Task<void> rename(QString id, QString title);
    QCoro::Task<void> removeList(QString id);
    QCoro::Task<void> add(QString listId, QString content, quint64 generation);
    QCoro::Task<void> toggle(QString listId, VantorixListItem item, quint64 generation);
    QCoro::Task<void> removeItem(QString listId, QString itemId, quint64 generation);
    void failed(const std::exception_ptr &error);
    void quietReload();

    ListsClient &m_client;
    std::function<void()> m_backToHome;
    QList<VantorixList> m_lists;
    std::optional<VantorixList> m_selected;
    QList<VantorixListItem> m_items;
    // How many items of the open list its answer did not bring (by the
    // list's own count when it was opened).
    qint64 m_itemsLeftOut = 0;
    bool m_loading = true;
    bool m_loadingItems = false;
    QString m_newItemText;
    std::optional<QString> m_error;
    std::optional<QString> m_itemError;
    bool m_composer = false;
    std::optional<QString> m_editingListId;
    QString m_listNameDraft;
    // Each opening (and each return to the overview) is a new generation:
    // item answers of an earlier one are dropped.
    quint64 m_generation = 0;
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0;
};
