#include "shell/UrlSchemeRegistration.h"

#include "platform/SaveFile.h"

#include "platform/desktop/AppIcons.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace urlschemes {

QString desktopEntry(const QString &program)
{
    QString quoted = program;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantorix\n"
                          "Comment=Voice assistant: hold a key, speak, release\n"
                          "Exec=\"%1\" %u\n"
                          "Icon=vantorix\n"
                          "Terminal=false\n"
                          "NoDisplay=false\n"
                          "Categories=Utility;Accessibility;\n"
                          "MimeType=x-scheme-handler/vantorix;x-scheme-handler/vantorix-auth;\n")
        .arg(quoted);
}

bool registerHandler(const QString &program)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/applications");
    const QString path = folder + QStringLiteral("/vantorix.desktop");
    const QByteArray text = desktopEntry(program).toUtf8();
    QFile existing(path);
    if (!(existing.open(QIODevice::ReadOnly) && existing.readAll() == text)) {
        existing.close();
        if (!QDir().mkpath(folder))
            return false;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !savefile::commitWhole(file, text))
            return false;
    }
    // The entry's icon, in the user's own icon folder, for a program run from
    // its build tree as well as an installed one.
    const QString icons = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/icons/hicolor/scalable/apps");
    const QByteArray svg = appicons::svg(QLatin1String(appicons::kApplication));
    QFile installedIcon(icons + QStringLiteral("/vantorix.svg"));
    if (!svg.isEmpty() && !(installedIcon.open(QIODevice::ReadOnly) && installedIcon.readAll() == svg)) {
        installedIcon.close();
        QSaveFile file(installedIcon.fileName());
        if (QDir().mkpath(icons) && file.open(QIODevice::WriteOnly))
            savefile::commitWhole(file, svg);
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-mime"),
                                {QStringLiteral("default"), QStringLiteral("vantorix.desktop"),
                                 QStringLiteral("x-scheme-handler/vantorix"),
                                 QStringLiteral("x-scheme-handler/vantorix-auth")});
    return true;
}

} // namespace urlschemes
