#include "shell/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

InstallLayout::InstallLayout(QString root, QString executableName)
    : m_root(std::move(root)), m_executableName(std::move(executableName))
{}

std::optional<InstallLayout> InstallLayout::ofExecutable(const QString &executableDir)
{
    QDir dir(QFileInfo(executableDir).canonicalFilePath());
    if (dir.path().isEmpty() || !dir.cdUp() || dir.dirName() != QLatin1String("versions") || !dir.cdUp())
        return std::nullopt;
    return InstallLayout(dir.absolutePath());
}

QString InstallLayout::versionDir(const QString &version) const
{
    return m_root + QStringLiteral("/versions/") + version;
}

QString InstallLayout::currentLink() const
{
    return m_root + QStringLiteral("/current");
}

QString InstallLayout::currentExecutable() const
{
    return currentLink() + QLatin1Char('/') + m_executableName;
}

bool InstallLayout::isWritable() const
{
    const QByteArray root = QFile::encodeName(m_root);
    const QByteArray versions = QFile::encodeName(m_root + QStringLiteral("/versions"));
    return ::access(root.constData(), W_OK | X_OK) == 0 && ::access(versions.constData(), W_OK | X_OK) == 0;
}

bool InstallLayout::switchCurrent(const QString &version, QString *error) const
{
    if (!QFileInfo(versionDir(version)).isDir()) {
        if (error)
            *error = QStringLiteral("versions/%1 does not exist").arg(version);
        return false;
    }
    const QString temp = m_root + QStringLiteral("/current.new");
    QFile::remove(temp);
    const QByteArray target = QFile::encodeName(QStringLiteral("versions/") + version);
    if (::symlink(target.constData(), QFile::encodeName(temp).constData()) != 0
        || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(currentLink()).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temp);
        return false;
    }
    return true;
}

QStringList InstallLayout::relaunchArguments(qint64 waitForPid) const
{
    return {QStringLiteral("--wait-for-pid"), QString::number(waitForPid)};
}
