#pragma once
// The application's information values: the build's own ("CFBundleShortVersionString",
// "CFBundleVersion", the build number, and "SUFeedURL"), which an "Info.json"
// beside the executable may override.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

class AppInfo {
public:
    // The build's values merged with <executableDir>/Info.json when it holds a JSON object.
    static AppInfo load(const QString &executableDir);
    explicit AppInfo(QVariantMap values = {}) : m_values(std::move(values)) {}

    QVariant value(const QString &key) const { return m_values.value(key); }
    // The short version when it is a string, else "1.0.0".
    QString shortVersion() const;
    // The version as the settings show it: the short version and the build
    // number in round brackets, "Unknown" for either when it is missing or
    // not text ("0.1.0 (412)").
    QString versionString() const;
    // The built-in https feed on the service's web host.
    static QUrl builtInFeedURL();
    static QString buildVersion();
    // The build number this program was built with (the source's commit
    // count when it was configured); empty when unknown.
    static QString buildNumber();

    static const AppInfo &current();
    static void setCurrent(const AppInfo &info);

private:
    QVariantMap m_values;
};
