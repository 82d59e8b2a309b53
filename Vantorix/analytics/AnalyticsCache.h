#pragma once
// The last analytics loaded for each range (a number of days, from the
// service or from this computer's counters) of each account, kept in memory
// and in "analytics-cache.json" of the data folder, so that the pages show
// figures at once while they load fresh ones; a range can be fetched ahead
// of time (warm). Keys: "<account address, lower case>|server|<days>" or
// "…|mac|<days>". Dates in the file are seconds since 2001-01-01 UTC.
//
// A warm keeps the key it started with and stores nothing when the cache was
// cleared meanwhile (a sign-out), so figures of one account never land after
// the next account's start. The file is read once, at the first use; writes
// go to a worker, one after the other.

#include "analytics/AnalyticsClient.h"

#include "platform/Clock.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

class UserDefaults;

class AnalyticsCache : public QObject {
    Q_OBJECT
public:
    // Seconds from 1970-01-01 to 2001-01-01, the file's epoch.
    static constexpr qint64 kFileEpochOffset = 978307200;

    struct Entry {
        QList<DailyProductivityPoint> points;
        std::optional<QList<AnalyticsAppUsage>> apps;
        QDateTime savedAt;
    };

    AnalyticsCache(AnalyticsClient &client, UserDefaults &defaults, Clock &clock, QString fileName,
                   QObject *parent = nullptr);
    ~AnalyticsCache() override;

    // <data folder>/analytics-cache.json.
    static QString defaultFileName();

    QString key(int days, bool local) const;
    std::optional<Entry> entry(int days, bool local);
    // A store without applications keeps those already cached for the range.
    void store(const QList<DailyProductivityPoint> &points, const std::optional<QList<AnalyticsAppUsage>> &apps,
               int days, bool local);
    // Fetches a service range unless a copy younger than maxAge with its
    // applications is cached or a fetch of it is under way.
    void warm(int days, bool local, double maxAgeSeconds);
    // Forgets every entry and deletes the file.
    void clear();
    // Waits for the writes started so far.
    void flush();

    // The day the home page asks the analytics page to mark.
    std::optional<QDate> pendingMarkedDay;

    // The file's form (tests).
    static QByteArray encode(const QMap<QString, Entry> &entries);
    static std::optional<QMap<QString, Entry>> decode(const QByteArray &bytes);

private:
    struct Writer;
    void loadFromDiskIfNeeded();
    void saveToDisk();
    QCoro::Task<void> runWarm(QString key, int days, quint64 generation);

    AnalyticsClient &m_client;
    UserDefaults &m_defaults;
    Clock &m_clock;
    QString m_fileName;
    std::shared_ptr<Writer> m_writer;
    QMap<QString, Entry> m_entries;
    bool m_loadedFromDisk = false;
    QSet<QString> m_warming;
    quint64 m_generation = 0;
};
