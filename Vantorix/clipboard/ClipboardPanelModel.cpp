#include "clipboard/ClipboardPanelModel.h"

#include "clipboard/RowHover.h"

#include "Holdwell/store/ClipboardManager.h"

#include <QPointer>
#include <algorithm>
#include <QTimer>

const QString ClipboardPanelModel::kSearchPlaceholder = QStringLiteral("Search clipboard history...");

ClipboardPanelModel::ClipboardPanelModel(ClipboardManager &manager, Scheduler &scheduler, Actions actions,
                                         QObject *parent)
    : QAbstractListModel(parent), m_manager(manager), m_actions(std::move(actions)), m_items(manager.filteredItems()),
      m_hover(new RowHover(scheduler, this))
{
    connect(&m_manager, &ClipboardManager::filteredItemsChanged, this, &ClipboardPanelModel::reload);
    connect(m_hover, &RowHover::previewWanted, this, [this](int row) {
        if (row >= 0 && row < m_items.size())
            Q_EMIT previewWanted(m_items.at(row));
    });
    connect(m_hover, &RowHover::previewDismissed, this, &ClipboardPanelModel::previewDismissed);
}

ClipboardPanelModel::~ClipboardPanelModel() = default;

int ClipboardPanelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ClipboardPanelModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_items.at(index.row()).displayText();
    return {};
}

void ClipboardPanelModel::reload()
{
    // The hovered row's number now names another entry.
    m_hover->leave();
    beginResetModel();
    m_items = m_manager.filteredItems();
    endResetModel();
}

QString ClipboardPanelModel::searchText() const
{
    return m_manager.searchQuery();
}

void ClipboardPanelModel::setSearchText(const QString &text)
{
    m_manager.setSearchQuery(text);
}

ClipboardPanelModel::EmptyState ClipboardPanelModel::emptyState() const
{
    if (m_manager.searchQuery().isEmpty())
        return {QStringLiteral("clipboard"), QStringLiteral("No clipboard history"),
                QStringLiteral("Copy something to get started")};
    return {QStringLiteral("search"), QStringLiteral("No matching items"),
            QStringLiteral("Try a different search term")};
}

QString ClipboardPanelModel::versionText(const QString &shortVersion)
{
    return QStringLiteral("v") + (shortVersion.isEmpty() ? QStringLiteral("1.0") : shortVersion);
}

void ClipboardPanelModel::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectedIndexChanged();
}

void ClipboardPanelModel::appear()
{
    m_manager.setSearchQuery(QString());
    setSelected(0);
}

bool ClipboardPanelModel::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::ShiftModifier)
        && !modifiers.testFlag(Qt::AltModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int n = key - Qt::Key_0;
        const int position = n == 0 ? 9 : n - 1;
        if (position < m_items.size())
            pasteItem(m_items.at(position));
        return true;
    }
    if (modifiers & ~Qt::KeypadModifier)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        closePanel();
        return true;
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pasteSelection();
        return true;
    default:
        return false;
    }
}

void ClipboardPanelModel::moveSelection(int step)
{
    const int count = int(m_items.size());
    if (count == 0)
        return;
    int next = m_selected + step;
    if (next < 0)
        next = count - 1;
    else if (next >= count)
        next = 0;
    setSelected(next);
}

void ClipboardPanelModel::pasteSelection()
{
    if (m_selected >= 0 && m_selected < m_items.size())
        pasteItem(m_items.at(m_selected));
}

void ClipboardPanelModel::pasteItem(const ClipboardItem &item)
{
    // The manager republishes the list while it writes: keep the entry's own copy.
    const ClipboardItem chosen = item;
    if (m_actions.pausePolling)
        m_actions.pausePolling();
    m_manager.copyItem(chosen, false);
    if (!m_actions.paste) {
        closePanel();
        return;
    }
    // On a later turn, as the shell's actions run.
    QTimer::singleShot(0, &m_manager, m_actions.paste);
}

void ClipboardPanelModel::deleteItem(const ClipboardItem &entry)
{
    const ClipboardItem item = entry;
    m_manager.deleteItem(item);
    // Shared mode re-reads the store later; the list follows when it has.
    const int count = int(
        std::count_if(m_items.begin(), m_items.end(), [&item](const ClipboardItem &i) { return i.id != item.id; }));
    if (m_selected >= count)
        setSelected(count > 0 ? count - 1 : 0);
}

void ClipboardPanelModel::closePanel()
{
    m_hover->leave();
    Q_EMIT previewDismissed();
    m_manager.setSearchQuery(QString());
    setSelected(0);
    if (m_actions.hide)
        m_actions.hide();
}

void ClipboardPanelModel::switchToAI()
{
    const QString question = m_manager.searchQuery().trimmed();
    if (!question.isEmpty()) {
        if (m_actions.submitAIPrompt)
            m_actions.submitAIPrompt(question);
    } else if (m_actions.switchToAI) {
        m_actions.switchToAI();
    }
}

void ClipboardPanelModel::openSettings()
{
    if (m_actions.openSettings)
        m_actions.openSettings();
}

void ClipboardPanelModel::clearHistory()
{
    m_manager.clearHistory();
}

#include "moc_ClipboardPanelModel.cpp"
