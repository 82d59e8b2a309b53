#include "analytics/AnalyticsCache.h"

#include "platform/SaveFile.h"

#include "foundation/DetachedTask.h"
#include "foundation/FoundationSettings.h"
#include "foundation/StrictJson.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <cmath>

namespace {

double fileSeconds(const QDateTime &t)
{
    return t.toMSecsSinceEpoch() / 1000.0 - AnalyticsCache::kFileEpochOffset;
}

QDateTime fromFileSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        throw json::DecodingError(QStringLiteral("date out of range"));
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + AnalyticsCache::kFileEpochOffset) * 1000.0), Qt::UTC);
}

} // namespace

struct AnalyticsCache::Writer {
    Writer() { pool.setMaxThreadCount(1); }
    QThreadPool pool;
};

AnalyticsCache::AnalyticsCache(AnalyticsClient &client, UserDefaults &defaults, Clock &clock, QString fileName,
                               QObject *parent)
    : QObject(parent), m_client(client), m_defaults(defaults), m_clock(clock), m_fileName(std::move(fileName)),
      m_writer(std::make_shared<Writer>())
{}

AnalyticsCache::~AnalyticsCache()
{
    flush();
}

QString AnalyticsCache::defaultFileName()
{
    return Paths::applicationSupport() + QStringLiteral("/analytics-cache.json");
}

QString AnalyticsCache::key(int days, bool local) const
{
    // Lower case, not trimmed: " a@x" stays its own account.
    return settings::read(m_defaults, foundationsettings::kConnectedUserEmail).toLower() + QLatin1Char('|')
        + (local ? QStringLiteral("mac") : QStringLiteral("server")) + QLatin1Char('|') + QString::number(days);
}

std::optional<AnalyticsCache::Entry> AnalyticsCache::entry(int days, bool local)
{
    loadFromDiskIfNeeded();
    const auto it = m_entries.constFind(key(days, local));
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

void AnalyticsCache::store(const QList<DailyProductivityPoint> &points,
                           const std::optional<QList<AnalyticsAppUsage>> &apps, int days, bool local)
{
    loadFromDiskIfNeeded();
    const QString k = key(days, local);
    std::optional<QList<AnalyticsAppUsage>> kept = apps;
    if (!kept)
        if (const auto it = m_entries.constFind(k); it != m_entries.constEnd())
            kept = it->apps;
    m_entries.insert(k, Entry{points, kept, m_clock.now()});
    saveToDisk();
}

void AnalyticsCache::warm(int days, bool local, double maxAgeSeconds)
{
    if (local)
        return;
    const QString k = key(days, false);
    const std::optional<Entry> cached = entry(days, false);
    if (cached && cached->apps && cached->savedAt.msecsTo(m_clock.now()) < qint64(maxAgeSeconds * 1000.0))
        return;
    if (m_warming.contains(k))
        return;
    m_warming.insert(k);
    startDetached(runWarm(k, days, m_generation), QStringLiteral("[AnalyticsCache] warm"));
}

QCoro::Task<void> AnalyticsCache::runWarm(QString key, int days, quint64 generation)
{
    QPointer<AnalyticsCache> self(this);
    QList<DailyProductivityPoint> points;
    try {
        points = co_await m_client.dailyProductivity(days);
    } catch (...) {
        if (self)
            m_warming.remove(key);
        co_return;
    }
    if (!self)
        co_return;
    QList<AnalyticsAppUsage> apps;
    try {
        apps = co_await m_client.appUsage(days);
    } catch (...) {
        apps.clear(); // stored with an empty list
    }
    if (!self)
        co_return;
    m_warming.remove(key);
    // Cleared meanwhile (signed out): the figures belong to nobody now.
    if (generation != m_generation)
        co_return;
    loadFromDiskIfNeeded();
    m_entries.insert(key, Entry{points, apps, m_clock.now()});
    saveToDisk();
}

void AnalyticsCache::clear()
{
    m_entries.clear();
    m_loadedFromDisk = true;
    ++m_generation;
    const QString fileName = m_fileName;
    m_writer->pool.start([fileName] { QFile::remove(fileName); });
}

void AnalyticsCache::flush()
{
    m_writer->pool.waitForDone();
}

void AnalyticsCache::loadFromDiskIfNeeded()
{
    if (m_loadedFromDisk)
        return;
    m_loadedFromDisk = true;
    const std::optional<QByteArray> bytes = regularfile::read(m_fileName, 16 * 1024 * 1024).bytes;
    if (!bytes)
        return;
    const std::optional<QMap<QString, Entry>> saved = decode(*bytes);
    if (!saved)
        return;
    for (auto it = saved->begin(); it != saved->end(); ++it)
        if (!m_entries.contains(it.key()))
            m_entries.insert(it.key(), it.value());
}

void AnalyticsCache::saveToDisk()
{
    const QByteArray bytes = encode(m_entries);
    const QString fileName = m_fileName;
    m_writer->pool.start([fileName, bytes] {
        Paths::makePrivateFolder(QFileInfo(fileName).absolutePath());
        QSaveFile f(fileName);
        if (f.open(QIODevice::WriteOnly) && savefile::commitWhole(f, bytes))
            Paths::makePrivateFile(fileName);
    });
}

QByteArray AnalyticsCache::encode(const QMap<QString, Entry> &entries)
{
    QJsonObject file;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        QJsonArray points;
        for (const DailyProductivityPoint &p : it->points)
            points << QJsonObject{{QStringLiteral("date"), fileSeconds(p.date)},
                                  {QStringLiteral("words"), p.words},
                                  {QStringLiteral("timeSaved"), p.timeSaved}};
        QJsonObject saved{{QStringLiteral("points"), points}, {QStringLiteral("savedAt"), fileSeconds(it->savedAt)}};
        if (it->apps) {
            QJsonArray apps;
            for (const AnalyticsAppUsage &a : *it->apps) {
                QJsonObject app{{QStringLiteral("words"), a.words}, {QStringLiteral("takes"), a.takes}};
                if (a.app)
                    app.insert(QStringLiteral("name"), *a.app);
                apps << app;
            }
            saved.insert(QStringLiteral("apps"), apps);
        }
        file.insert(it.key(), saved);
    }
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

std::optional<QMap<QString, AnalyticsCache::Entry>> AnalyticsCache::decode(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    QMap<QString, Entry> entries;
    try {
        const QJsonObject file = doc.object();
        for (auto it = file.begin(); it != file.end(); ++it) {
            const json::Reader r(json::toObject(it.value(), it.key()));
            Entry e;
            e.savedAt = fromFileSeconds(r.number(QStringLiteral("savedAt")));
            for (const QJsonValue &v : r.array(QStringLiteral("points"))) {
                const json::Reader p(json::toObject(v, QStringLiteral("points[]")));
                e.points << DailyProductivityPoint{fromFileSeconds(p.number(QStringLiteral("date"))),
                                                   p.integer(QStringLiteral("words")),
                                                   p.number(QStringLiteral("timeSaved"))};
            }
            if (const std::optional<QJsonArray> apps = r.optArray(QStringLiteral("apps"))) {
                QList<AnalyticsAppUsage> list;
                for (const QJsonValue &v : *apps) {
                    const json::Reader a(json::toObject(v, QStringLiteral("apps[]")));
                    list << AnalyticsAppUsage{a.optString(QStringLiteral("name")), a.integer(QStringLiteral("words")),
                                              a.integer(QStringLiteral("takes"))};
                }
                e.apps = list;
            }
            entries.insert(it.key(), e);
        }
    } catch (const json::DecodingError &) {
        return std::nullopt; // nothing of the file is used
    }
    return entries;
}

#include "moc_AnalyticsCache.cpp"
