#include "pages/ListsPageModel.h"

#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FoundationSettings.h"
#include "platform/NotificationCenter.h"

#include <QLocale>
#include <QPointer>

namespace {

const QString kTag = QStringLiteral("[ListsPageView] ");

QString counted(qint64 n, const QString &one, const QString &many)
{
    return QLocale().toString(n) + (n == 1 ? one : many);
}

} // namespace

ListsPageModel::ListsPageModel(ListsClient &client, NotificationCenter &notifications, std::function<void()> backToHome,
                               QObject *parent)
    : QObject(parent), m_client(client), m_backToHome(std::move(backToHome))
{
    notifications.observe(foundationsettings::kLocalServerModeChanged, this, [this] { resetAndReload(); });
}

QString ListsPageModel::title() const
{
    return m_selected ? m_selected->title : QStringLiteral("Lists");
}

QString ListsPageModel::subtitle() const
{
    if (!m_selected) {
        if (m_lists.isEmpty())
            return QStringLiteral("Organize tasks, notes, and ideas in reusable lists.");
        return counted(m_lists.size(), QStringLiteral(" list ready to use."), QStringLiteral(" lists ready to use."));
    }
    if (m_items.isEmpty())
        return QStringLiteral("Keep everything for %1 in one quick list.").arg(m_selected->title.toLower());
    const auto completed = std::count_if(m_items.cbegin(), m_items.cend(),
                                         [](const VantorixListItem &i) { return i.is_completed; });
    // Items the list holds that its answer did not bring are never left out
    // without a word: the line says how many of how many are shown.
    const QString shown = m_itemsLeftOut > 0
        ? QStringLiteral("Showing %1 of %2 items")
              .arg(QLocale().toString(qint64(m_items.size())), QLocale().toString(m_items.size() + m_itemsLeftOut))
        : counted(m_items.size(), QStringLiteral(" item"), QStringLiteral(" items"));
    return shown + QStringLiteral(" • ") + QLocale().toString(qint64(completed)) + QStringLiteral(" completed");
}

std::optional<QString> ListsPageModel::backLabel() const
{
    if (m_selected)
        return QStringLiteral("All Lists");
    return std::nullopt;
}

ListsPageModel::HeaderButton ListsPageModel::headerButton() const
{
    if (m_composer)
        return HeaderButton::Cancel;
    return m_selected ? HeaderButton::Rename : HeaderButton::NewList;
}

ListsPageModel::Overview ListsPageModel::overview() const
{
    if (m_loading)
        return Overview::Loading;
    if (m_error && m_lists.isEmpty())
        return Overview::Failed;
    return m_lists.isEmpty() ? Overview::Empty : Overview::Cards;
}

void ListsPageModel::setListNameDraft(const QString &text)
{
    if (text == m_listNameDraft)
        return;
    const bool could = canSubmitListName();
    m_listNameDraft = text;
    if (could != canSubmitListName())
        Q_EMIT changed();
}

bool ListsPageModel::canSubmitListName() const
{
    return !m_listNameDraft.trimmed().isEmpty();
}

void ListsPageModel::setNewItemText(const QString &text)
{
    m_newItemText = text;
}

QString ListsPageModel::itemCountText(const std::optional<qint64> &count)
{
    const qint64 n = count.value_or(0);
    return n == 1 ? QStringLiteral("1 item") : QLocale().toString(n) + QStringLiteral(" items");
}

QColor ListsPageModel::listColor(const std::optional<QString> &color, const QColor &accent)
{
    if (!color || color->isEmpty())
        return accent;
    QStringView hex(*color);
    if (hex.startsWith(QLatin1Char('#')))
        hex = hex.mid(1);
    if (hex.size() != 6)
        return accent;
    for (const QChar c : hex)
        if (!isxdigit(c.unicode()) || c.unicode() > 0x7f)
            return accent;
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    return ok ? QColor::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff) : accent;
}

void ListsPageModel::reloadLists()
{
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    startDetached(loadLists(), kTag + QStringLiteral("load lists"));
}

void ListsPageModel::resetAndReload()
{
    clearSelection();
    closeComposer();
    reloadLists();
}

void ListsPageModel::goBack()
{
    if (!m_selected) {
        if (m_backToHome)
            m_backToHome();
        return;
    }
    clearSelection();
    closeComposer();
    m_error.reset();
    Q_EMIT changed();
    quietReload();
}

void ListsPageModel::clearSelection()
{
    m_selected.reset();
    m_items.clear();
    m_itemsLeftOut = 0;
    m_newItemText.clear();
    m_itemError.reset();
    m_loadingItems = false;
    ++m_generation;
    Q_EMIT changed();
}

void ListsPageModel::headerButtonTapped()
{
    if (m_composer)
        closeComposer();
    else if (m_selected)
        startRenaming(*m_selected);
    else
        openNewListComposer();
}

void ListsPageModel::openNewListComposer()
{
    m_editingListId.reset();
    m_listNameDraft.clear();
    m_composer = true;
    Q_EMIT changed();
}

void ListsPageModel::startRenaming(const VantorixList &list)
{
    m_editingListId = list.id;
    m_listNameDraft = list.title;
    m_composer = true;
    Q_EMIT changed();
}

void ListsPageModel::closeComposer()
{
    m_composer = false;
    m_editingListId.reset();
    m_listNameDraft.clear();
    Q_EMIT changed();
}

void ListsPageModel::submitListName()
{
    const QString name = m_listNameDraft.trimmed();
    if (name.isEmpty())
        return;
    if (m_editingListId)
        startDetached(rename(*m_editingListId, name), kTag + QStringLiteral("rename list"));
    else
        startDetached(create(name), kTag + QStringLiteral("create list"));
}

void ListsPageModel::deleteList(const VantorixList &list)
{
    startDetached(removeList(list.id), kTag + QStringLiteral("delete list"));
}

void ListsPageModel::selectList(const VantorixList &list)
{
    clearSelection();
    m_selected = list;
    closeComposer();
    m_loadingItems = true;
    Q_EMIT changed();
    startDetached(loadItems(list.id, m_generation), kTag + QStringLiteral("load items"));
}

void ListsPageModel::addItem()
{
    const QString content = m_newItemText.trimmed();
    if (content.isEmpty() || !m_selected)
        return;
    m_newItemText.clear();
    m_itemError.reset();
    Q_EMIT changed();
    startDetached(add(m_selected->id, content, m_generation), kTag + QStringLiteral("add item"));
}

void ListsPageModel::toggleItem(const VantorixListItem &item)
{
    if (m_selected)
        startDetached(toggle(m_selected->id, item, m_generation), kTag + QStringLiteral("toggle item"));
}

void ListsPageModel::deleteItem(const VantorixListItem &item)
{
    if (m_selected)
        startDetached(removeItem(m_selected->id, item.id, m_generation), kTag + QStringLiteral("delete item"));
}

void ListsPageModel::failed(const std::exception_ptr &error)
{
    m_error = describeErrorForUser(error);
    Q_EMIT changed();
}

void ListsPageModel::quietReload()
{
    startDetached(loadLists(), kTag + QStringLiteral("load lists"));
}

QCoro::Task<void> ListsPageModel::loadLists()
{
    QPointer<ListsPageModel> self(this);
    const quint64 load = ++m_loadsStarted;
    try {
        auto request = m_client.fetchLists();
        QList<VantorixList> lists = co_await std::move(request);
        if (!self)
            co_return;
        // A newer load already answered: its lists stay.
        if (load > m_loadApplied) {
            m_loadApplied = load;
            m_lists = std::move(lists);
        }
        m_loading = false;
        Q_EMIT changed();
    } catch (...) {
        if (!self)
            co_return;
        m_loading = false;
        failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::loadItems(QString listId, quint64 generation)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.fetchItems(listId);
        QList<VantorixListItem> items = co_await std::move(request);
        if (!self || generation != m_generation)
            co_return;
        m_items = std::move(items);
        // The list's own count says how many it holds.
        const qint64 held = m_selected && m_selected->id == listId ? m_selected->item_count.value_or(0) : 0;
        m_itemsLeftOut = std::max<qint64>(0, held - m_items.size());
        m_loadingItems = false;
        Q_EMIT changed();
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        m_loadingItems = false;
        failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::create(QString title)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.createList(title);
        VantorixList list = co_await std::move(request);
        if (!self)
            co_return;
        m_lists.append(list);
        closeComposer();
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::rename(QString id, QString title)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.renameList(id, title);
        VantorixList list = co_await std::move(request);
        if (!self)
            co_return;
        for (VantorixList &l : m_lists) {
            if (l.id == id) {
                l = list;
                break;
            }
        }
        if (m_selected && m_selected->id == id)
            m_selected = list;
        closeComposer();
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::removeList(QString id)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.deleteList(id);
        co_await std::move(request);
        if (!self)
            co_return;
        m_lists.removeIf([&](const VantorixList &l) { return l.id == id; });
        if (m_selected && m_selected->id == id)
            clearSelection();
        Q_EMIT changed();
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::add(QString listId, QString content, quint64 generation)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.createItem(listId, content);
        VantorixListItem item = co_await std::move(request);
        if (!self)
            co_return;
        m_error.reset();
        if (generation == m_generation)
            m_items.append(item);
        Q_EMIT changed();
        quietReload();
    } catch (...) {
        if (!self)
            co_return;
        if (generation == m_generation) {
            // The typed text comes back unless the user typed on meanwhile.
            if (m_newItemText.isEmpty())
                m_newItemText = content;
            m_itemError = describeErrorForUser(std::current_exception());
        }
        failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::toggle(QString listId, VantorixListItem item, quint64 generation)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.setCompleted(listId, item.id, !item.is_completed);
        VantorixListItem updated = co_await std::move(request);
        if (!self || generation != m_generation)
            co_return;
        for (VantorixListItem &i : m_items) {
            if (i.id == item.id) {
                i = updated;
                break;
            }
        }
        Q_EMIT changed();
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

QCoro::Task<void> ListsPageModel::removeItem(QString listId, QString itemId, quint64 generation)
{
    QPointer<ListsPageModel> self(this);
    try {
        auto request = m_client.deleteItem(listId, itemId);
        co_await std::move(request);
        if (!self)
            co_return;
        m_error.reset();
        if (generation == m_generation)
            m_items.removeIf([&](const VantorixListItem &i) { return i.id == itemId; });
        Q_EMIT changed();
        quietReload();
    } catch (...) {
        if (self)
            failed(std::current_exception());
    }
}

#include "moc_ListsPageModel.cpp"
