#pragma once
// The clipboard history of the package: the ordered list of items (newest
// first), the user's search text and the filtered list, and where the history
// lives.
//
// Shared mode (HoldwellConfig::enableSharedHistory() before this object is
// made): the history is the SharedClipboardStore in
// HoldwellConfig::historyDirectory(), shared with the sibling application.
// Nothing of it is opened until the history is first needed: open() (what
// shows the history calls it) or a change (a copy, a delete, a clear) opens
// it. The store runs on a thread of its own; the manager registers its client id,
// imports the legacy histories once, and asks the store for its revision
// whenever the store's files change (a file watch; every second where the
// files cannot be watched), re-reading the rows only when it moved (or the
// cap changed), so a change of the other application shows at once, and
// nothing wakes the program while nobody writes. Writes (add, delete,
// clear, copy) go to the store and re-read it; results arrive on the GUI
// thread, so `items` changes after the call returns.
// Local mode: the history is kept in memory and in "history.json" (image bytes
// in files of the images folder), written 0.5 s after the last change.
//
// Storage failures never reach the caller: `storageError` holds one of the
// sentences below (kept until the process ends); the clipboard panel and the
// clipboard settings show it. A damaged shared database is set aside beside
// itself and a fresh one started.
//
// What other parts learn, through signals: copies and pastes to count
// (copyCounted, pasteCounted, itemForgotten, allForgotten), image and file
// copies (mediaAdded), the rows read from the store (historyRead), and what
// was put on the clipboard (pasteboardWritten).
//
// GUI thread only.

#include "Holdwell/store/FilteredClipboardItems.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFileSystemWatcher;
class ClipboardStoreThread;
class KeySender;
class Pasteboard;
class SharedClipboardStore;
struct PasteboardContent;

class ClipboardManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ClipboardItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(QString storageError READ storageError NOTIFY storageErrorChanged)
    Q_PROPERTY(bool companionDetected READ companionDetected NOTIFY companionDetectedChanged)
    Q_PROPERTY(bool usesSharedStore READ usesSharedStore NOTIFY usesSharedStoreChanged)

public:
    // The four sentences of `storageError`.
    static const QString kSharedUnavailable;
    static const QString kImportFailed;
    // The damaged database was set aside at `path` and a new one started.
    static QString damagedSetAside(const QString &path);
    static const QString kRefreshFailed;
    static const QString kSaveFailed;

    struct Services {
        Clock &clock;
        Scheduler &scheduler;
        Pasteboard &pasteboard; // where copyItem() puts an item
        KeySender *keys = nullptr; // the paste and Return keys; none: not sent
    };

    explicit ClipboardManager(Services services, QObject *parent = nullptr);
    // Waits for the store's thread to finish what it was asked.
    ~ClipboardManager() override;

    QList<ClipboardItem> items() const { return m_items; }
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    // The items matching the search, newest first; all of them without one.
    const FilteredClipboardItems &filteredItems() const { return m_filteredItems; }
    // Empty while nothing failed.
    QString storageError() const { return m_storageError; }
    bool companionDetected() const { return m_companionDetected; }
    bool usesSharedStore() const { return m_storeOpen; }

    // Stores a new copy at the top. countsAsCopy false: text the program
    // wrote itself (not counted). copySource: where a secret came from.
    void add(const ClipboardItem &item, bool countsAsCopy = true,
             const std::optional<QString> &copySource = std::nullopt);
    // Removes the item with that id (its image file too).
    void deleteItem(const ClipboardItem &item);
    // Removes the item at that position of `items`; nothing when out of range.
    void deleteAt(int position);
    // Removes every item; in shared mode the store's log is truncated too.
    void clearHistory();
    // Counts a paste, moves the item to the top and puts it on the clipboard
    // (at once); with paste, presses Ctrl+V 0.1 s later.
    void copyItem(const ClipboardItem &item, bool paste);
    // Ctrl+V and Return into the window in front; nothing when the host
    // turned synthetic keys off.
    void simulatePaste();
    void simulateReturn();
    // Applies the host's current item cap at once.
    void applyItemLimit();
    // The item at a 1-based position of `filteredItems`.
    std::optional<ClipboardItem> filteredItem(int number) const;
    // Asks the store again now (shared mode).
    void refresh();
    // Blocks until the store has done what it was asked (the quit's clear).
    void waitForStore();
    // Reads the history if it has not been read: in shared mode the store
    // opens on its thread (once), and `items` follows when its rows are read.
    void open();
    // Whether the history has been read (or its store failed to open);
    // local mode reads it when the manager is made.
    bool hasRead() const { return !m_shared || m_storeAnswered; }
    // Runs `then` once the history has been read: at once when it has, else
    // after the open's answer (nothing when `context` is gone by then).
    void whenRead(QObject *context, std::function<void()> then);

    // The items whose search text contains the query, letter case ignored;
    // an empty query keeps them all.
    static QList<ClipboardItem> filterItems(const QList<ClipboardItem> &items, const QString &query);
    // A search text lower-cased, in UTF-8: how texts and queries are compared.
    static QByteArray foldedSearchText(const QString &text);
    // The positions of the folded search texts that hold the folded needle.
    static std::vector<qsizetype> matchingPositions(const QList<QByteArray> &folded, const QByteArray &needle);
    // What copyItem() puts on the clipboard for an item.
    static PasteboardContent pasteboardContent(const ClipboardItem &item);

Q_SIGNALS:
    void itemsChanged();
    void searchQueryChanged();
    void filteredItemsChanged();
    void storageErrorChanged();
    // A change (a copy among them) could not be written, for `reason`; sent when
    // writing starts to fail, not for every failure that follows. A store
    // that could not open (a read-only folder) fails every change alike.
    void changeNotSaved(const QString &reason);
    void companionDetectedChanged();
    void usesSharedStoreChanged();
    void copyCounted(const ClipboardItem &item, const std::optional<QString> &copySource);
    void pasteCounted(const ClipboardItem &item);
    void itemForgotten(const ClipboardItem &item);
    void allForgotten();
    void mediaAdded(const ClipboardItem &item);
    // Every row read from the store (up to 1000, not only those shown).
    void historyRead(const QList<ClipboardItem> &rows);
    void pasteboardWritten(const ClipboardItem &item, quint64 changeCount);

private:
    struct StoreRead;
    using StoreJob = std::function<void(SharedClipboardStore &)>;

    void openSharedStore();
    void post(StoreJob write, bool readAfter, std::function<void()> then = {});
    void apply(const StoreRead &read);
    void scheduleRefresh();
    bool watchSharedStore(const QString &databasePath);
    void refreshOnChange();
    // Reads the store on its thread (refreshing meanwhile), then calls back on this one.
    void readStoreThen(std::function<void()> afterRead);
    void publish(QList<ClipboardItem> items);
    void refilter();
    void setStorageError(const QString &sentence);
    int cap() const;

    void loadHistory();
    void saveHistory();
    void scheduleSave();
    void removeImageFile(const ClipboardItem &item);
    void trimLocal();

    Clock &m_clock;
    Scheduler &m_scheduler;
    Pasteboard &m_pasteboard;
    KeySender *m_keys;
    bool m_shared;
    QList<ClipboardItem> m_items;
    QList<QByteArray> m_folded; // each item's search text, folded once
    // The foldings by item, with the text folded (the item's own, shared).
    struct FoldedText {
        QString text;
        QByteArray folded;
    };
    QHash<QUuid, FoldedText> m_foldedById;
    QString m_searchQuery;
    FilteredClipboardItems m_filteredItems;
    QString m_storageError;
    bool m_saveFailing = false; // the last change written failed
    bool m_companionDetected = false;
    bool m_storeOpen = false;
    bool m_storeAnswered = false; // the open's answer arrived
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_whenRead;
    bool m_refreshing = false;
    bool m_refreshAgain = false; // the files changed during a refresh
    QFileSystemWatcher *m_storeWatcher = nullptr; // a child; none when polling
    qint64 m_lastRevision = -1;
    int m_lastLimit = 0;
    Scheduler::TimerId m_refreshTimer{};
    Scheduler::TimerId m_saveTimer{};
    bool m_savePending = false;
    // Touched only on the store's thread; destroyed after it has ended.
    std::unique_ptr<SharedClipboardStore> m_store;
    QString m_unopenedReason; // why m_store could not be opened, for the changes it refuses
    std::unique_ptr<ClipboardStoreThread> m_thread;
};
