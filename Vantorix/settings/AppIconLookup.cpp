#include "settings/AppIconLookup.h"

#include "settings/core/AppNameKeys.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

AppIconLookup::AppIconLookup(SystemControl &system, QObject *parent) : QObject(parent), m_system(system) {}

AppIconLookup::~AppIconLookup()
{
    // The worker reads the desktop control, which may go with this object.
    if (m_buildStarted)
        m_building.waitForFinished();
}

QHash<QString, QString> AppIconLookup::buildIndex(const QList<DesktopEntryApplication> &entries,
                                                  const QList<RunningApplication> &running)
{
    QHash<QString, QString> index;
    const auto add = [&index](const QString &key, const QString &icon) {
        if (!key.isEmpty() && !index.contains(key))
            index.insert(key, icon);
    };
    const auto entryId = [](const DesktopEntryApplication &entry) {
        QString id = QFileInfo(entry.entryFile).fileName();
        if (id.endsWith(QStringLiteral(".desktop")))
            id.chop(8);
        return id;
    };
    // A running application shows its own entry's icon; one without an entry leaves its name to the others.
    for (const RunningApplication &application : running) {
        if (application.desktopId.isEmpty())
            continue;
        for (const DesktopEntryApplication &entry : entries) {
            if (!entry.icon.isEmpty() && entryId(entry).compare(application.desktopId, Qt::CaseInsensitive) == 0) {
                add(appnamekeys::appLookupKey(application.name), entry.icon);
                break;
            }
        }
    }
    for (const DesktopEntryApplication &entry : entries) {
        if (!entry.icon.isEmpty())
            add(appnamekeys::appLookupKey(entry.name), entry.icon);
    }
    for (const DesktopEntryApplication &entry : entries) {
        if (entry.icon.isEmpty())
            continue;
        const QString id = entryId(entry);
        add(appnamekeys::appLookupKey(id), entry.icon);
        if (id.count(QLatin1Char('.')) >= 2)
            add(appnamekeys::appLookupKey(id.section(QLatin1Char('.'), -1)), entry.icon);
    }
    return index;
}

void AppIconLookup::prepare()
{
    if (m_buildStarted)
        return;
    m_buildStarted = true;
    SystemControl *system = &m_system;
    m_building = QtConcurrent::run([system] {
        const QList<RunningApplication> running = system->runningApplications();
        return buildIndex(system->installedApplications(), running);
    });
    auto *watcher = new QFutureWatcher<QHash<QString, QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        m_installed = m_building.result();
        m_indexReady = true;
        watcher->deleteLater();
        Q_EMIT indexReady();
    });
    watcher->setFuture(m_building);
}

std::optional<QString> AppIconLookup::icon(const QString &name)
{
    const QString key = appnamekeys::appLookupKey(name);
    if (key.isEmpty())
        return std::nullopt;
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    if (!m_indexReady) {
        prepare();
        return std::nullopt;
    }
    std::optional<QString> found;
    for (const QString &candidate : appnamekeys::lookupCandidates(name)) {
        if (const auto it = m_installed.constFind(candidate); it != m_installed.constEnd()) {
            found = *it;
            break;
        }
    }
    m_cache.insert(key, found);
    return found;
}

#include "moc_AppIconLookup.cpp"
