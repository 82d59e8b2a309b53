#include "shortcuts/InstalledApplications.h"

#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <algorithm>

namespace installedapps {

QList<DesktopEntryApplication> forPicker(const QList<DesktopEntryApplication> &entries)
{
    QList<DesktopEntryApplication> apps;
    QSet<QString> seen;
    for (DesktopEntryApplication app : entries) {
        if (app.id.isEmpty())
            app.id = QFileInfo(app.entryFile).fileName();
        if (app.id.isEmpty() || seen.contains(app.id))
            continue;
        seen.insert(app.id);
        apps << app;
    }
    std::stable_sort(apps.begin(), apps.end(), [](const DesktopEntryApplication &a, const DesktopEntryApplication &b) {
        return QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded()) < 0;
    });
    return apps;
}

QCoro::Task<QList<DesktopEntryApplication>> scan(SystemControl &system)
{
    SystemControl *control = &system;
    auto job = QtConcurrent::run([control] { return forPicker(control->installedApplications()); });
    QList<DesktopEntryApplication> apps = co_await job;
    co_return apps;
}

StringMap stepValues(const DesktopEntryApplication &app)
{
    return {{QStringLiteral("bundle_identifier"), app.id},
            {QStringLiteral("app_name"), app.name},
            {QStringLiteral("app_path"), app.entryFile}};
}

} // namespace installedapps
