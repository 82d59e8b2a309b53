#include "Holdwell/store/ClipboardManager.h"

#include "platform/SaveFile.h"

#include "Holdwell/store/ClipboardStoreThread.h"
#include "Holdwell/store/HoldwellLogging.h"
#include "Holdwell/store/SharedClipboardStore.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {
constexpr qint64 kSharedRefreshMs = 1000;
constexpr qint64 kSharedChangeSpacingMs = 100;
constexpr qint64 kLocalSaveDelayMs = 500;
constexpr qint64 kPasteDelayMs = 100;

QString localHistoryFile()
{
    return HoldwellConfig::storageDirectory() + QStringLiteral("/history.json");
}

// Why no file can be made in the folder (a read-only folder or disk), or
// nothing when one can (or the folder is missing: the store's own reason says
// why it could not be made).
std::optional<QString> folderRefusingFiles(const QString &folder)
{
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.write-probe-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        return std::nullopt;
    }
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
        return std::nullopt;
    return QStringLiteral("%1 cannot be written (%2)").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}
} // namespace

const QString ClipboardManager::kSharedUnavailable = QStringLiteral(
    "Shared history is unavailable. Your earlier history is still on this computer.");
const QString ClipboardManager::kImportFailed = QStringLiteral(
    "Some earlier history could not be imported. The original files have been kept.");
const QString ClipboardManager::kRefreshFailed = QStringLiteral(
    "Shared history could not be refreshed. Please try again.");
const QString ClipboardManager::kSaveFailed = QStringLiteral("That change could not be saved. Please try again.");

QString ClipboardManager::damagedSetAside(const QString &path)
{
    return QStringLiteral("The clipboard history file was damaged. It was kept as %1 and a new history was started.")
        .arg(QFileInfo(path).fileName());
}

struct ClipboardManager::StoreRead {
    QString setAside; // where a damaged database went
    bool opened = true; // a store is attached
    bool registered = true;
    bool importFailed = false;
    bool writeFailed = false;
    bool wrote = false; // a change was written
    QString writeError; // why a change was not
    bool readFailed = false;
    std::optional<SharedClipboardStore::Snapshot> snapshot;
    std::optional<bool> companion;
    int cap = 1;
    QString databasePath; // at the open
};

ClipboardManager::ClipboardManager(Services services, QObject *parent)
    : QObject(parent), m_clock(services.clock), m_scheduler(services.scheduler), m_pasteboard(services.pasteboard),
      m_keys(services.keys), m_shared(HoldwellConfig::isSharedHistoryEnabled())
{
    // The shared store opens at its first use (open(), or a change).
    if (!m_shared)
        loadHistory();
}

ClipboardManager::~ClipboardManager()
{
    delete m_storeWatcher;
    m_storeWatcher = nullptr;
    m_scheduler.cancel(m_refreshTimer);
    m_scheduler.cancel(m_saveTimer);
    if (m_savePending)
        saveHistory();
    m_thread.reset(); // runs what is queued, then ends; the store closes after it
    m_store.reset();
}

int ClipboardManager::cap() const
{
    return HoldwellConfig::maxHistoryItems();
}

void ClipboardManager::open()
{
    if (m_shared && !m_thread)
        openSharedStore();
}

void ClipboardManager::whenRead(QObject *context, std::function<void()> then)
{
    if (hasRead()) {
        then();
        return;
    }
    m_whenRead.emplace_back(context, std::move(then));
    open();
}

void ClipboardManager::openSharedStore()
{
    m_thread = std::make_unique<ClipboardStoreThread>();
    const QString folder = HoldwellConfig::historyDirectory();
    const QString client = HoldwellConfig::clientID();
    const QString companion = HoldwellConfig::companionClientID();
    const QList<HoldwellConfig::LegacySource> legacy = HoldwellConfig::legacyHistorySources();
    const int limit = cap();
    const QDateTime now = m_clock.now();
    m_thread->post([this, folder, client, companion, legacy, limit, now] {
        StoreRead read;
        read.cap = limit;
        try {
            m_store = std::make_unique<SharedClipboardStore>(folder);
        } catch (const SharedClipboardStore::Error &e) {
            qCWarning(lcHoldwell).noquote() << "[ClipboardManager] Shared history cannot be opened:" << e.what();
            m_unopenedReason = e.message;
            read.opened = false;
            // A damaged file is kept aside for the user, and a fresh history starts.
            if (e.kind == SharedClipboardStore::Error::Kind::Damaged) {
                read.setAside = SharedClipboardStore::setDamagedAside(folder, now);
                if (!read.setAside.isEmpty()) {
                    qCWarning(lcHoldwell).noquote()
                        << "[ClipboardManager] The damaged history was set aside as" << read.setAside;
                    try {
                        m_store = std::make_unique<SharedClipboardStore>(folder);
                        read.opened = true;
                    } catch (const std::exception &again) {
                        qCWarning(lcHoldwell).noquote()
                            << "[ClipboardManager] A new shared history cannot be started:" << again.what();
                        m_unopenedReason = QString::fromUtf8(again.what());
                    }
                }
            }
        } catch (const std::exception &e) {
            qCWarning(lcHoldwell).noquote() << "[ClipboardManager] Shared history cannot be opened:" << e.what();
            m_unopenedReason = QString::fromUtf8(e.what());
            read.opened = false;
        }
        if (m_store) {
            try {
                m_store->registerClient(client);
            } catch (const std::exception &e) {
                qCWarning(lcHoldwell).noquote()
                    << "[ClipboardManager] Cannot register in the shared history:" << e.what();
                read.registered = false;
            }
        }
        if (m_store)
            read.databasePath = m_store->databasePath();
        else
            m_unopenedReason = folderRefusingFiles(folder).value_or(m_unopenedReason);
        if (m_store && read.registered) {
            for (const HoldwellConfig::LegacySource &source : legacy) {
                try {
                    m_store->importLegacyHistory(source.folder, source.name);
                } catch (const std::exception &e) {
                    qCWarning(lcHoldwell).noquote()
                        << "[ClipboardManager] Earlier history not imported from" << source.folder << ":" << e.what();
                    read.importFailed = true;
                }
            }
            try {
                read.snapshot = m_store->snapshot(SharedClipboardStore::kMaxRows);
                read.companion = m_store->hasClient(companion);
            } catch (const std::exception &) {
                read.readFailed = true;
            }
        }
        QMetaObject::invokeMethod(this, [this, read] {
            m_storeOpen = read.opened;
            if (m_storeOpen)
                Q_EMIT usesSharedStoreChanged();
            if (!read.opened || !read.registered)
                setStorageError(kSharedUnavailable);
            else if (!read.setAside.isEmpty())
                setStorageError(damagedSetAside(read.setAside));
            else if (read.importFailed)
                setStorageError(kImportFailed);
            apply(read);
            if (read.opened && read.registered && !watchSharedStore(read.databasePath))
                scheduleRefresh();
            m_storeAnswered = true;
            for (auto &[context, then] : std::exchange(m_whenRead, {}))
                if (context)
                    then();
        });
    });
}

void ClipboardManager::post(StoreJob write, bool readAfter, std::function<void()> then)
{
    open();
    if (!m_thread)
        return;
    const qint64 lastRevision = m_lastRevision;
    const int lastLimit = m_lastLimit;
    const int limit = cap();
    const QString companion = HoldwellConfig::companionClientID();
    m_thread->post(
        [this, write = std::move(write), readAfter, then = std::move(then), lastRevision, lastLimit, limit, companion] {
            StoreRead read;
            read.cap = limit;
            if (!m_store) {
                // Nothing is kept: a change is refused as a failed write is.
                if (write) {
                    read.writeFailed = true;
                    read.writeError = m_unopenedReason;
                    QMetaObject::invokeMethod(this, [this, read] { apply(read); });
                }
                return;
            }
            if (write) {
                try {
                    write(*m_store);
                    read.wrote = true;
                } catch (const std::exception &e) {
                    read.writeFailed = true;
                    read.writeError = QString::fromUtf8(e.what());
                }
            }
            if (readAfter && !read.writeFailed) {
                try {
                    // The revision first: the rows are read only when it moved.
                    const SharedClipboardStore::Probe probe = m_store->probe(companion);
                    if (probe.revision != lastRevision || lastLimit != limit)
                        read.snapshot = m_store->snapshot(SharedClipboardStore::kMaxRows);
                    read.companion = probe.hasClient;
                } catch (const std::exception &) {
                    read.readFailed = true;
                }
            }
            QMetaObject::invokeMethod(this, [this, read, then] {
                apply(read);
                if (then && !read.writeFailed)
                    then();
            });
        });
}

void ClipboardManager::apply(const StoreRead &read)
{
    if (read.writeFailed) {
        // Said once as the saving starts failing (a full disk fails every copy
        // alike), and again only after a change was saved in between.
        if (!m_saveFailing) {
            m_saveFailing = true;
            qCWarning(lcHoldwell).noquote() << "[ClipboardManager] Change not saved:" << read.writeError;
            Q_EMIT changeNotSaved(read.writeError);
        }
        // An unopened store keeps saying that the history is unavailable.
        if (m_storeOpen)
            setStorageError(kSaveFailed);
        return;
    }
    if (read.wrote)
        m_saveFailing = false;
    if (read.readFailed) {
        setStorageError(kRefreshFailed);
        return;
    }
    if (read.snapshot) {
        if (read.snapshot->unreadable > 0)
            qCWarning(lcHoldwell).noquote()
                << "[ClipboardManager]" << read.snapshot->unreadable << "shared history rows cannot be read";
        m_lastRevision = read.snapshot->revision;
        m_lastLimit = read.cap;
        publish(read.snapshot->items.mid(0, read.cap));
        Q_EMIT historyRead(read.snapshot->items);
    }
    if (read.companion && *read.companion != m_companionDetected) {
        m_companionDetected = *read.companion;
        Q_EMIT companionDetectedChanged();
    }
}

void ClipboardManager::scheduleRefresh()
{
    m_refreshTimer = m_scheduler.schedule(kSharedRefreshMs, this, [this] {
        if (m_refreshing) {
            scheduleRefresh();
            return;
        }
        // The next tick is counted from the end of this one's read.
        readStoreThen([this] { scheduleRefresh(); });
    });
}

void ClipboardManager::readStoreThen(std::function<void()> afterRead)
{
    m_refreshing = true;
    post({}, true, {});
    m_thread->post([this, afterRead = std::move(afterRead)] {
        QMetaObject::invokeMethod(this, [this, afterRead] {
            m_refreshing = false;
            afterRead();
        });
    });
}

bool ClipboardManager::watchSharedStore(const QString &databasePath)
{
    if (databasePath.isEmpty())
        return false;
    // A write of another process lands in the write-ahead log (or, at a
    // checkpoint, in the database); a log made later shows as a change of
    // the folder. Our own writes are seen too: one revision read each.
    const QString wal = databasePath + QLatin1String("-wal");
    auto *watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(databasePath) || !watcher->addPath(QFileInfo(databasePath).absolutePath())) {
        delete watcher;
        return false;
    }
    // A file replaced or made anew is watched again.
    const auto watchFiles = [watcher, databasePath, wal] {
        for (const QString &file : {databasePath, wal})
            if (!watcher->files().contains(file) && QFileInfo::exists(file))
                watcher->addPath(file);
    };
    watchFiles();
    const auto changed = [this, watchFiles] {
        watchFiles();
        refreshOnChange();
    };
    connect(watcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    m_storeWatcher = watcher;
    return true;
}

void ClipboardManager::refreshOnChange()
{
    if (!m_thread || m_refreshTimer)
        return; // a read is due anyway
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    readStoreThen([this] {
        if (!std::exchange(m_refreshAgain, false))
            return;
        // Changes during the read: one more read, spaced, so a process
        // writing without pause costs a bounded number of reads.
        m_refreshTimer = m_scheduler.schedule(kSharedChangeSpacingMs, this, [this] {
            m_refreshTimer = 0;
            refreshOnChange();
        });
    });
}

void ClipboardManager::refresh()
{
    post({}, true);
}

void ClipboardManager::waitForStore()
{
    if (m_thread)
        m_thread->runAndWait([] {});
}

void ClipboardManager::publish(QList<ClipboardItem> items)
{
    m_items = std::move(items);
    m_folded.clear();
    m_folded.reserve(m_items.size());
    // The history is published again after every copy: an item whose search
    // text is the one of the last publication (mostly the same string, shared)
    // keeps its folding.
    QHash<QUuid, FoldedText> previous = std::exchange(m_foldedById, {});
    m_foldedById.reserve(m_items.size());
    for (const ClipboardItem &item : m_items) {
        QString text = item.searchText();
        const auto known = previous.constFind(item.id);
        FoldedText folded = known != previous.cend() && (known->text.isSharedWith(text) || known->text == text)
            ? *known
            : FoldedText{text, foldedSearchText(text)};
        m_folded << folded.folded;
        m_foldedById.insert(item.id, std::move(folded));
    }
    Q_EMIT itemsChanged();
    refilter();
}

void ClipboardManager::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    refilter();
}

void ClipboardManager::refilter()
{
    if (m_searchQuery.isEmpty())
        m_filteredItems = FilteredClipboardItems(m_items);
    else
        m_filteredItems = FilteredClipboardItems(m_items, matchingPositions(m_folded, foldedSearchText(m_searchQuery)));
    Q_EMIT filteredItemsChanged();
}

QByteArray ClipboardManager::foldedSearchText(const QString &text)
{
    return text.toLower().toUtf8();
}

std::vector<qsizetype> ClipboardManager::matchingPositions(const QList<QByteArray> &folded, const QByteArray &needle)
{
    // UTF-8 finds a sequence only where it starts on a character, so a byte
    // search gives the same answer as a search of the text.
    std::vector<qsizetype> hits;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        const QByteArray &text = folded.at(i);
        if (memmem(text.constData(), size_t(text.size()), needle.constData(), size_t(needle.size())))
            hits.push_back(i);
    }
    return hits;
}

QList<ClipboardItem> ClipboardManager::filterItems(const QList<ClipboardItem> &items, const QString &query)
{
    if (query.isEmpty())
        return items;
    QList<QByteArray> folded;
    folded.reserve(items.size());
    for (const ClipboardItem &item : items)
        folded << foldedSearchText(item.searchText());
    return FilteredClipboardItems(items, matchingPositions(folded, foldedSearchText(query))).toList();
}

std::optional<ClipboardItem> ClipboardManager::filteredItem(int number) const
{
    if (number < 1 || number > m_filteredItems.size())
        return std::nullopt;
    return m_filteredItems.at(number - 1);
}

void ClipboardManager::setStorageError(const QString &sentence)
{
    if (sentence == m_storageError)
        return;
    m_storageError = sentence;
    Q_EMIT storageErrorChanged();
}

void ClipboardManager::add(const ClipboardItem &item, bool countsAsCopy, const std::optional<QString> &copySource)
{
    if (countsAsCopy)
        Q_EMIT copyCounted(item, copySource);
    if (m_shared) {
        post([item](SharedClipboardStore &store) { store.add(item); }, true,
             [this] {
                 if (!m_items.isEmpty() && m_items.first().isMedia())
                     Q_EMIT mediaAdded(m_items.first());
             });
        return;
    }
    QList<ClipboardItem> items = m_items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i) == item) {
            removeImageFile(items.at(i));
            items.removeAt(i);
            break;
        }
    }
    ClipboardItem stored = item;
    if (stored.contentType == ClipboardContentType::Image && stored.imageData) {
        const QString name = stored.imageFileName && ClipboardItem::isPlainFileName(*stored.imageFileName)
            ? *stored.imageFileName
            : stored.idString() + QStringLiteral(".png");
        QSaveFile file(HoldwellConfig::imagesDirectory() + QLatin1Char('/') + name);
        // A failed write keeps the bytes in memory: the image is not lost.
        if (file.open(QIODevice::WriteOnly) && savefile::commitWhole(file, *stored.imageData)) {
            stored.imageFileName = name;
            stored.imageData.reset();
        } else {
            stored.imageFileName.reset();
        }
    }
    items.prepend(stored);
    m_items = items;
    trimLocal();
    publish(m_items);
    if (stored.isMedia())
        Q_EMIT mediaAdded(stored);
    scheduleSave();
}

void ClipboardManager::deleteItem(const ClipboardItem &item)
{
    if (m_shared) {
        const QUuid id = item.id;
        post([id](SharedClipboardStore &store) { store.deleteItem(id); }, true);
        return;
    }
    Q_EMIT itemForgotten(item);
    removeImageFile(item);
    QList<ClipboardItem> items = m_items;
    items.removeIf([&item](const ClipboardItem &i) { return i.id == item.id; });
    publish(items);
    scheduleSave();
}

void ClipboardManager::deleteAt(int position)
{
    if (position < 0 || position >= m_items.size())
        return;
    deleteItem(m_items.at(position));
}

void ClipboardManager::clearHistory()
{
    if (m_shared) {
        post([](SharedClipboardStore &store) { store.deleteAll(); }, true);
        return;
    }
    Q_EMIT allForgotten();
    for (const ClipboardItem &item : std::as_const(m_items))
        removeImageFile(item);
    publish({});
    m_scheduler.cancel(m_saveTimer);
    saveHistory();
}

void ClipboardManager::copyItem(const ClipboardItem &item, bool paste)
{
    Q_EMIT pasteCounted(item);
    if (m_shared) {
        const QUuid id = item.id;
        const QDateTime now = m_clock.now();
        post([id, now](SharedClipboardStore &store) { store.touch(id, now); }, true);
    } else {
        QList<ClipboardItem> items = m_items;
        qsizetype at = -1;
        for (qsizetype i = 0; i < items.size() && at < 0; ++i)
            if (items.at(i).id == item.id)
                at = i;
        if (at >= 0) {
            items.removeAt(at);
            items.prepend(item);
            publish(items);
            scheduleSave();
        }
    }
    m_pasteboard.write(pasteboardContent(item));
    Q_EMIT pasteboardWritten(item, m_pasteboard.changeCount());
    if (paste)
        m_scheduler.schedule(kPasteDelayMs, this, [this] { simulatePaste(); });
}

PasteboardContent ClipboardManager::pasteboardContent(const ClipboardItem &item)
{
    PasteboardContent content;
    switch (item.contentType) {
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        content.text = item.textContent;
        break;
    case ClipboardContentType::Image:
        content.imagePng = item.imageBytes().value_or(QByteArray());
        break;
    case ClipboardContentType::FileURL:
        if (const auto url = item.fileURL()) {
            content.urls = {*url};
            // The file managers' own form, so that a paste there copies the file.
            content.data.insert(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url->toEncoded());
        }
        break;
    }
    return content;
}

void ClipboardManager::simulatePaste()
{
    if (HoldwellConfig::allowsSimulatedKeystrokes() && m_keys)
        m_keys->press(KeySender::Key::Paste);
}

void ClipboardManager::simulateReturn()
{
    if (HoldwellConfig::allowsSimulatedKeystrokes() && m_keys)
        m_keys->press(KeySender::Key::Return);
}

void ClipboardManager::applyItemLimit()
{
    if (m_shared) {
        // An unopened store is read with the cap of its open.
        if (m_thread) {
            m_lastRevision = -1;
            refresh();
        }
        return;
    }
    if (m_items.size() > cap()) {
        trimLocal();
        publish(m_items);
        m_scheduler.cancel(m_saveTimer);
        saveHistory();
    }
}

void ClipboardManager::trimLocal()
{
    const int limit = cap();
    while (m_items.size() > limit)
        removeImageFile(m_items.takeLast());
}

void ClipboardManager::removeImageFile(const ClipboardItem &item)
{
    if (item.imageFileName && ClipboardItem::isPlainFileName(*item.imageFileName))
        QFile::remove(HoldwellConfig::imagesDirectory() + QLatin1Char('/') + *item.imageFileName);
}

void ClipboardManager::loadHistory()
{
    const QString path = localHistoryFile();
    const regularfile::Read file = regularfile::read(path, 256 * 1024 * 1024);
    if (file.refusal == regularfile::Refusal::Missing)
        return;
    std::optional<QList<ClipboardItem>> items;
    if (file)
        items = ClipboardItem::listFromJson(*file.bytes);
    if (!items) {
        // Kept aside, so that the next save does not overwrite it unseen.
        const QString aside = path + QStringLiteral(".unreadable-") + QString::number(m_clock.now().toSecsSinceEpoch());
        QFile::rename(path, aside);
        qCWarning(lcHoldwell).noquote() << "[ClipboardManager] Failed to load clipboard history: kept as" << aside;
        return;
    }
    bool changed = false;
    for (ClipboardItem &item : *items) {
        if (item.contentType == ClipboardContentType::Image && item.imageData && !item.imageFileName) {
            const QString name = item.idString() + QStringLiteral(".png");
            QSaveFile image(HoldwellConfig::imagesDirectory() + QLatin1Char('/') + name);
            if (image.open(QIODevice::WriteOnly) && savefile::commitWhole(image, *item.imageData)) {
                item.imageFileName = name;
                item.imageData.reset();
                changed = true;
            }
        }
    }
    m_items = *items;
    if (m_items.size() > cap()) {
        trimLocal();
        changed = true;
    }
    publish(m_items);
    if (changed)
        saveHistory();
}

void ClipboardManager::scheduleSave()
{
    m_scheduler.cancel(m_saveTimer);
    m_savePending = true;
    m_saveTimer = m_scheduler.schedule(kLocalSaveDelayMs, this, [this] { saveHistory(); });
}

void ClipboardManager::saveHistory()
{
    if (m_shared)
        return;
    m_savePending = false;
    QSaveFile file(localHistoryFile());
    // An item whose image file could not be written keeps its bytes in the
    // file: nothing is lost until its file is written.
    QJsonArray array;
    for (const ClipboardItem &item : std::as_const(m_items)) {
        QJsonObject json = item.toJson();
        if (item.imageData && !item.imageFileName)
            json.insert(QStringLiteral("imageData"), QString::fromLatin1(item.imageData->toBase64()));
        array.append(json);
    }
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    if (!file.open(QIODevice::WriteOnly) || !savefile::commitWhole(file, bytes))
        qCWarning(lcHoldwell).noquote() << "[ClipboardManager] Failed to save clipboard history:" << file.errorString();
}

#include "moc_ClipboardManager.cpp"
