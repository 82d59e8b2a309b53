#include "pipeline/LoginItem.h"

#include "foundation/FileLog.h"
#include "platform/SaveFile.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

XdgAutostartLoginItem::XdgAutostartLoginItem(QString executable, QStringList arguments)
    : m_executable(std::move(executable)), m_arguments(std::move(arguments))
{}

void XdgAutostartLoginItem::setCommand(QString executable, QStringList arguments)
{
    m_executable = std::move(executable);
    m_arguments = std::move(arguments);
}

QString XdgAutostartLoginItem::entryPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/vantorix.desktop");
}

QString XdgAutostartLoginItem::execValue(const QString &program)
{
    // Quoted argument of the desktop entry format: \, ", ` and $ are escaped
    // inside double quotes, and a literal % is written %%.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The key file format then escapes each backslash once more.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

LoginItemService::Status XdgAutostartLoginItem::status() const
{
    const std::optional<QByteArray> entry = regularfile::read(entryPath(), 1 << 20).bytes;
    if (!entry)
        return Status::NotRegistered;
    const QString text = QString::fromUtf8(*entry);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.compare(QLatin1String("Hidden=true"), Qt::CaseInsensitive) == 0
            || l.compare(QLatin1String("X-GNOME-Autostart-enabled=false"), Qt::CaseInsensitive) == 0)
            return Status::NotRegistered;
    }
    return Status::Enabled;
}

bool XdgAutostartLoginItem::registerItem()
{
    const QString program = m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    if (program.isEmpty())
        return false;
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QStringList command{execValue(program)};
    for (const QString &argument : m_arguments)
        command << execValue(argument);
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Vantorix\nExec=%1\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(command.join(QLatin1Char(' ')));
    return savefile::commitWhole(file, entry.toUtf8());
}

bool XdgAutostartLoginItem::unregisterItem()
{
    const QString path = entryPath();
    return !QFile::exists(path) || QFile::remove(path);
}

bool NoLoginItem::registerItem()
{
    verboseLog(QStringLiteral("[LoginItem] launch at login: not available in a headless run"));
    return false;
}
