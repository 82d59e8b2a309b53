#include "voicecommands/ShortcutScripts.h"

#include "foundation/FileLog.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

ShortcutScripts::ShortcutScripts(QString folder) : m_folder(std::move(folder)) {}

bool ShortcutScripts::ensureFolder() const
{
    return Paths::makePrivateFolder(m_folder);
}

void ShortcutScripts::reread()
{
    m_names.clear();
    m_paths.clear();
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files | QDir::Executable | QDir::NoDotAndDotDot,
                                                             QDir::Name);
    for (const QFileInfo &file : files) {
        if (m_names.size() >= kMaxNames)
            break;
        const QString name = file.completeBaseName().trimmed();
        if (name.isEmpty() || m_paths.contains(name))
            continue;
        m_names << name;
        m_paths.insert(name, file.absoluteFilePath());
    }
}

QStringList ShortcutScripts::names()
{
    QMutexLocker lock(&m_mutex);
    // The folder's time changes with every file added, removed or renamed in it.
    const QDateTime changed = QFileInfo(m_folder).lastModified();
    if (!m_read || changed != m_readAt) {
        reread();
        m_readAt = changed;
        m_read = true;
    }
    return m_names;
}

std::optional<QString> ShortcutScripts::pathOf(const QString &name)
{
    names();
    QMutexLocker lock(&m_mutex);
    const auto it = m_paths.constFind(name);
    if (it == m_paths.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> ShortcutScripts::refusal(const QString &path)
{
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return QStringLiteral("it is gone");
    if (!S_ISREG(file.st_mode))
        return QStringLiteral("it is not a plain file");
    const uid_t me = ::getuid();
    if (file.st_uid != me)
        return QStringLiteral("it belongs to another user");
    if (file.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("other users can change it");
    struct stat folder {};
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::stat(dir.constData(), &folder) != 0 || (folder.st_uid != me && folder.st_uid != 0)
        || (folder.st_mode & (S_IWGRP | S_IWOTH)))
        return QStringLiteral("other users can change its folder");
    return std::nullopt;
}

ShortcutScripts::Result ShortcutScripts::run(const QString &path)
{
    Result result;
    QProcess process;
    process.setProgram(path);
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(10000)) {
        result.output = process.errorString();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.output = QStringLiteral("stopped after %1 seconds").arg(kRunTimeoutMs / 1000);
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}
