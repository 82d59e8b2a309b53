#pragma once
// The shelf's model: the images and files copied last (newest first, at most
// six), the ids the user removed from the shelf, which of the items the shelf
// shows by itself (new copies), and the last observed copy with its
// clipboard change count, so that a paste of exactly that copy removes it.
//
// The queue also holds the stack's expansion (how many tiles the user
// revealed, whether the user hid the shelf): a new copy resets it, and hiding
// the shelf forgets which items showed by themselves.
//
// Closing the preview or the project menu of an item is announced through
// `closing` (the item's id) and `closingAll`, before the item leaves; the
// panels listen. Nothing is stored on disk. GUI thread only.

#include "Holdwell/recentmedia/RecentMediaStackExpansion.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>

class RecentMediaQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ClipboardItem> items READ items NOTIFY itemsChanged)

public:
    static constexpr int kMaxItems = 6;

    explicit RecentMediaQueue(QObject *parent = nullptr);

    QList<ClipboardItem> items() const { return m_items; }
    QSet<QUuid> dismissedIDs() const { return m_dismissed; }
    QSet<QUuid> copiedIDs() const { return m_copied; }
    std::optional<quint64> copiedChangeCount() const { return m_copiedChangeCount; }
    QSet<QUuid> autoVisibleIDs() const { return m_autoVisible; }
    RecentMediaStackExpansion &expansion() { return m_expansion; }
    const RecentMediaStackExpansion &expansion() const { return m_expansion; }

    // A new image or file copy goes to the front and shows by itself; any
    // other item is ignored. A dismissed item copied again comes back.
    void enqueue(const ClipboardItem &item);
    // Removes the item from the shelf and remembers it as dismissed (also
    // when it is not on the shelf).
    void dismiss(const QUuid &id);
    // Every item leaves and is remembered as dismissed.
    void removeAll();
    // The last observed copy: the ids of the images and files it gave (none
    // for text) and its change count.
    void markCopied(const QSet<QUuid> &ids, quint64 changeCount);
    // A paste was seen with this change count: the last copy's items leave
    // when the count is still theirs.
    void dismissPasted(quint64 changeCount);
    // The user hid the shelf: hidden, nothing shows by itself, nothing revealed,
    // the panels close.
    void hideStack();
    // A new copy: the stack shows the items that show by themselves again.
    void resetStack();

    // The items that show by themselves, in the order of `items`.
    QList<ClipboardItem> autoVisibleItems() const;
    // The history's images and files that were not dismissed, in its order.
    QList<ClipboardItem> mediaItems(const QList<ClipboardItem> &history) const;

Q_SIGNALS:
    void itemsChanged();
    void dismissedIDsChanged();
    // The preview and project menu of this item close.
    void closing(const QUuid &id);
    // The preview and project menu close, whatever they show.
    void closingAll();

private:
    QList<ClipboardItem> m_items;
    QSet<QUuid> m_dismissed;
    QSet<QUuid> m_copied;
    std::optional<quint64> m_copiedChangeCount;
    QSet<QUuid> m_autoVisible;
    RecentMediaStackExpansion m_expansion;
};
