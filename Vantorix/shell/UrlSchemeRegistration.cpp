#include "shell/UrlSchemeRegistration.h"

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
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            return false;
    }
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QProcess::startDetached(QStringLiteral("xdg-mime"),
                                {QStringLiteral("default"), QStringLiteral("vantorix.desktop"),
                                 QStringLiteral("x-scheme-handler/vantorix"),
                                 QStringLiteral("x-scheme-handler/vantorix-auth")});
    return true;
}

} // namespace urlschemes
