#pragma once
// The history page: the latest 200 dictations in the service's order, in
// sections by day, with a search, application chips, the device filter (where
// the service filters by device), and per dictation open, play, copy, paste,
// add a word and delete. Made at each showing; the application filter is the
// window's and the device filter a setting, so both outlive the page. Only the
// newest load applies its answer.

#include "home/PageActions.h"
#include "home/TranscriptionHistoryItem.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <optional>

class AudioUrlPlayer;
class Clock;
class HomeClient;
class TranscriptionPlayback;
class UserDefaults;

class HistoryPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 200;
    static constexpr int kMaxChips = 12;

    struct Services {
        HomeClient &client;
        UserDefaults &defaults;
        Clock &clock;
        AudioUrlPlayer &player;
        // The window's application filter (none: every application).
        std::optional<QString> &appFilter;
        HomePageActions actions;
    };
    enum class Content { Loading, Error, Empty, Sections };
    struct DayGroup {
        QDate day;
        QList<TranscriptionHistoryItem> items;
    };

    explicit HistoryPageModel(Services services, QObject *parent = nullptr);
    ~HistoryPageModel() override;

    // Shown, Refresh and Retry.
    void load();
    // The user left the page: playback stops.
    void leave();

    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    HistoryDevice device() const;
    // A change is stored and loads again.
    void setDevice(HistoryDevice device);
    std::optional<QString> appFilter() const { return m_s.appFilter; }
    void setAppFilter(const std::optional<QString> &app);
    // A chip: clears the filter when it is that chip's, else sets it.
    void chooseApp(const QString &app);
    bool isChipOn(const QString &app) const;
    void showEverything();

    const QList<TranscriptionHistoryItem> &items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> loadError() const { return m_error; }
    bool serverFiltersByDevice() const { return m_serverFilters; }
    std::optional<QString> openItemID() const { return m_open; }
    void toggleOpen(const QString &id);

    QList<TranscriptionHistoryItem> filteredItems() const;
    QList<DayGroup> dayGroups() const;
    // By count, then name; the chips show the first kMaxChips.
    QStringList appOptions() const;
    QStringList chipApps() const { return appOptions().mid(0, kMaxChips); }
    QString subtitle() const;
    bool isFiltered() const;
    Content content() const;
    static QString dayTitle(const QDate &day, const QDate &today, const QLocale &locale = QLocale());
    QString dayTitle(const QDate &day) const;

    TranscriptionPlayback &playback() { return *m_playback; }

    void copy(const TranscriptionHistoryItem &item);
    void paste(const TranscriptionHistoryItem &item);
    void addWord(const QString &word);

    // Delete asks first: the item waits for "Delete" or "Cancel".
    void requestDelete(const TranscriptionHistoryItem &item)
    {
        m_pendingDelete = item;
        Q_EMIT changed();
    }
    std::optional<TranscriptionHistoryItem> pendingDelete() const { return m_pendingDelete; }
    void cancelDelete();
    void confirmDelete();
    bool isDeleting(const QString &id) const { return m_deleting.contains(id); }
    std::optional<QString> deleteError(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runLoad(quint64 generation, std::optional<QString> platform);
    QCoro::Task<void> runDelete(QString id);
    QCoro::Task<void> runAddWord(QString word);
    void deleteItem(const QString &id);
    void toast(const QString &message, ToastType type, double seconds);

    Services m_s;
    TranscriptionPlayback *m_playback;
    QString m_search;
    QList<TranscriptionHistoryItem> m_items;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_serverFilters = false;
    std::optional<QString> m_open;
    std::optional<TranscriptionHistoryItem> m_pendingDelete;
    QSet<QString> m_deleting;
    QHash<QString, QString> m_deleteErrors;
    quint64 m_generation = 0;
};
