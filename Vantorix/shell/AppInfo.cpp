#include "shell/AppInfo.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef VANTORIX_VERSION
#define VANTORIX_VERSION "1.0.0"
#endif
#ifndef VANTORIX_UPDATE_FEED_URL
#define VANTORIX_UPDATE_FEED_URL "https://vantorix.app/vantorix/appcast.xml"
#endif

namespace {
AppInfo &currentInfo()
{
    static AppInfo info(QVariantMap{{QStringLiteral("CFBundleShortVersionString"), AppInfo::buildVersion()},
                                    {QStringLiteral("SUFeedURL"), AppInfo::builtInFeedURL().toString()}});
    return info;
}
}

QString AppInfo::buildVersion()
{
    return QStringLiteral(VANTORIX_VERSION);
}

QUrl AppInfo::builtInFeedURL()
{
    return QUrl(QStringLiteral(VANTORIX_UPDATE_FEED_URL));
}

AppInfo AppInfo::load(const QString &executableDir)
{
    QVariantMap values{{QStringLiteral("CFBundleShortVersionString"), buildVersion()},
                       {QStringLiteral("SUFeedURL"), builtInFeedURL().toString()}};
    QFile file(executableDir + QStringLiteral("/Info.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.read(1024 * 1024));
        if (doc.isObject()) {
            const QVariantMap overrides = doc.object().toVariantMap();
            for (auto it = overrides.begin(); it != overrides.end(); ++it)
                values.insert(it.key(), it.value());
        }
    }
    return AppInfo(values);
}

QString AppInfo::shortVersion() const
{
    const QVariant v = value(QStringLiteral("CFBundleShortVersionString"));
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("1.0.0");
}

const AppInfo &AppInfo::current()
{
    return currentInfo();
}

void AppInfo::setCurrent(const AppInfo &info)
{
    currentInfo() = info;
}
