#include "shell/AppInfo.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef VANTORIX_VERSION
#define VANTORIX_VERSION "1.0.0"
#endif
#ifndef VANTORIX_BUILD_NUMBER
#define VANTORIX_BUILD_NUMBER ""
#endif
#ifndef VANTORIX_UPDATE_FEED_URL
#define VANTORIX_UPDATE_FEED_URL "https://vantorix.app/vantorix/appcast.xml"
#endif

namespace {
QVariantMap builtInValues()
{
    QVariantMap values{{QStringLiteral("CFBundleShortVersionString"), AppInfo::buildVersion()},
                       {QStringLiteral("SUFeedURL"), AppInfo::builtInFeedURL().toString()}};
    if (!AppInfo::buildNumber().isEmpty())
        values.insert(QStringLiteral("CFBundleVersion"), AppInfo::buildNumber());
    return values;
}

AppInfo &currentInfo()
{
    static AppInfo info(builtInValues());
    return info;
}
} // namespace

QString AppInfo::buildVersion()
{
    return QStringLiteral(VANTORIX_VERSION);
}

QString AppInfo::buildNumber()
{
    return QStringLiteral(VANTORIX_BUILD_NUMBER);
}

QUrl AppInfo::builtInFeedURL()
{
    return QUrl(QStringLiteral(VANTORIX_UPDATE_FEED_URL));
}

AppInfo AppInfo::load(const QString &executableDir)
{
    QVariantMap values = builtInValues();
    if (const auto info = regularfile::readHead(executableDir + QStringLiteral("/Info.json"), 1024 * 1024).bytes) {
        const QJsonDocument doc = QJsonDocument::fromJson(*info);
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

QString AppInfo::versionString() const
{
    const auto text = [this](const char *key) {
        const QVariant v = value(QString::fromLatin1(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("Unknown");
    };
    return QStringLiteral("%1 (%2)").arg(text("CFBundleShortVersionString"), text("CFBundleVersion"));
}

const AppInfo &AppInfo::current()
{
    return currentInfo();
}

void AppInfo::setCurrent(const AppInfo &info)
{
    currentInfo() = info;
}
