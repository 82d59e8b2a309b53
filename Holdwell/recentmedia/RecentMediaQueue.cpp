#include "Holdwell/recentmedia/RecentMediaQueue.h"

RecentMediaQueue::RecentMediaQueue(QObject *parent) : QObject(parent) {}

void RecentMediaQueue::enqueue(const ClipboardItem &item)
{
    if (!item.isMedia())
        return;
    // Items that showed by themselves before the shelf was hidden do not
    // come back with the new one.
    if (m_expansion.isHidden())
        m_autoVisible.clear();
    m_autoVisible.insert(item.id);
    const bool wasDismissed = m_dismissed.remove(item.id);
    m_items.removeIf([&](const ClipboardItem &i) { return i.id == item.id; });
    m_items.prepend(item);
    if (m_items.size() > kMaxItems)
        m_items.resize(kMaxItems);
    QSet<QUuid> kept;
    for (const ClipboardItem &i : std::as_const(m_items))
        if (m_autoVisible.contains(i.id))
            kept.insert(i.id);
    m_autoVisible = kept;
    Q_EMIT itemsChanged();
    if (wasDismissed)
        Q_EMIT dismissedIDsChanged();
    resetStack();
}

void RecentMediaQueue::dismiss(const QUuid &id)
{
    m_autoVisible.remove(id);
    Q_EMIT closing(id);
    const bool added = !m_dismissed.contains(id);
    m_dismissed.insert(id);
    const qsizetype removed = m_items.removeIf([&](const ClipboardItem &i) { return i.id == id; });
    if (added)
        Q_EMIT dismissedIDsChanged();
    if (removed > 0)
        Q_EMIT itemsChanged();
}

void RecentMediaQueue::removeAll()
{
    m_autoVisible.clear();
    Q_EMIT closingAll();
    bool added = false;
    for (const ClipboardItem &i : std::as_const(m_items)) {
        if (!m_dismissed.contains(i.id)) {
            m_dismissed.insert(i.id);
            added = true;
        }
    }
    const bool had = !m_items.isEmpty();
    m_items.clear();
    if (added)
        Q_EMIT dismissedIDsChanged();
    if (had)
        Q_EMIT itemsChanged();
}

void RecentMediaQueue::markCopied(const QSet<QUuid> &ids, quint64 changeCount)
{
    m_copied = ids;
    m_copiedChangeCount = changeCount;
}

void RecentMediaQueue::dismissPasted(quint64 changeCount)
{
    // The clipboard changed since the last observed copy: what is pasted is
    // not what was copied.
    if (!m_copiedChangeCount || *m_copiedChangeCount != changeCount)
        return;
    const QSet<QUuid> ids = m_copied;
    for (const QUuid &id : ids)
        dismiss(id);
}

void RecentMediaQueue::hideStack()
{
    m_expansion.setHidden(true);
    // The presented list depends on the items that show by themselves:
    // observers re-read it.
    m_autoVisible.clear();
    Q_EMIT itemsChanged();
    m_expansion.setRevealCount(0);
    Q_EMIT closingAll();
}

void RecentMediaQueue::resetStack()
{
    m_expansion.setHidden(false);
    m_expansion.setRevealCount(0);
}

QList<ClipboardItem> RecentMediaQueue::autoVisibleItems() const
{
    QList<ClipboardItem> out;
    for (const ClipboardItem &i : m_items)
        if (m_autoVisible.contains(i.id))
            out.append(i);
    return out;
}

QList<ClipboardItem> RecentMediaQueue::mediaItems(const QList<ClipboardItem> &history) const
{
    QList<ClipboardItem> out;
    for (const ClipboardItem &i : history)
        if (i.isMedia() && !m_dismissed.contains(i.id))
            out.append(i);
    return out;
}

#include "moc_RecentMediaQueue.cpp"
