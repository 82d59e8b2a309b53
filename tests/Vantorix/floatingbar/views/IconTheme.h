#pragma once
// Puts the desktop's Adwaita icon theme in place for a test and takes it away
// again (the offscreen platform names no icon theme of its own).

#include <QDir>
#include <QIcon>
#include <QStringList>

struct IconTheme {
    QString name = QIcon::themeName();
    QStringList paths = QIcon::themeSearchPaths();
    static QString folder() { return QStringLiteral("/usr/share/icons"); }
    // False when the theme is not installed (scripts/setup installs it).
    bool use()
    {
        QIcon::setThemeSearchPaths(QStringList{folder()});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return QDir(folder() + QStringLiteral("/Adwaita")).exists();
    }
    ~IconTheme()
    {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(name);
    }
};
