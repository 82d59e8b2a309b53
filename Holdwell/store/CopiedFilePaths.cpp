#include "Holdwell/store/CopiedFilePaths.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

namespace {
constexpr qint64 kWorkspaceCacheMs = 300 * 1000;

void addFolder(QList<QString> &folders, const QJsonValue &value)
{
    if (!value.isString())
        return;
    const QUrl url(value.toString());
    if (url.isLocalFile())
        folders << QDir::cleanPath(url.toLocalFile());
}
} // namespace

std::optional<QUrl> CopiedFilePaths::existingFileURL(const QUrl &url)
{
    const QFileInfo info(url.toLocalFile());
    if (!url.isLocalFile() || !info.exists() || info.isDir())
        return std::nullopt;
    return url;
}

bool CopiedFilePaths::looksLikePathCandidate(const QString &text)
{
    if (text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("~/"))
        || text.startsWith(QLatin1String("file://")) || text.contains(QLatin1Char('/')))
        return true;
    const QString extension = QFileInfo(text).suffix();
    return !extension.isEmpty() && extension.size() <= 10 && !text.contains(QLatin1Char(' '));
}

bool CopiedFilePaths::isCodeEditor(const std::optional<QString> &applicationName)
{
    if (!applicationName)
        return false;
    for (const char *name : {"Cursor", "Visual Studio Code", "Code"})
        if (applicationName->contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

QList<QString> CopiedFilePaths::recentEditorWorkspaceFolders(qint64 now)
{
    if (m_scanned && now - m_scannedAtMs < kWorkspaceCacheMs && !m_folders.isEmpty())
        return m_folders;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    QList<QString> folders;
    for (const char *editor : {"Cursor", "Code"}) {
        const QDir storage(config + QLatin1Char('/') + QLatin1String(editor)
                           + QStringLiteral("/User/workspaceStorage"));
        for (const QString &entry : storage.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const auto workspace =
                regularfile::read(storage.filePath(entry) + QStringLiteral("/workspace.json"), 1 << 20).bytes;
            if (!workspace)
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(*workspace);
            if (!doc.isObject())
                continue;
            const QJsonObject json = doc.object();
            addFolder(folders, json.value(QStringLiteral("folder")));
            for (const QJsonValue &f : json.value(QStringLiteral("folders")).toArray())
                if (f.isObject())
                    addFolder(folders, f.toObject().value(QStringLiteral("path")));
        }
    }
    QList<QString> unique;
    QSet<QString> seen;
    for (const QString &f : folders)
        if (!seen.contains(f)) {
            seen.insert(f);
            unique << f;
        }
    m_folders = unique;
    m_scannedAtMs = now;
    m_scanned = true;
    return m_folders;
}

std::optional<QUrl> CopiedFilePaths::findFile(const QString &name, const QString &folder, int depth, int &budget)
{
    if (depth < 0)
        return std::nullopt;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (--budget < 0)
            return std::nullopt;
        if (entry.fileName() == name && entry.isFile())
            return QUrl::fromLocalFile(entry.absoluteFilePath());
        if (entry.isDir() && !entry.isSymLink())
            if (auto found = findFile(name, entry.absoluteFilePath(), depth - 1, budget))
                return found;
    }
    return std::nullopt;
}

CopiedFilePaths::Direct CopiedFilePaths::resolveDirectly(const QString &copiedText,
                                                         const std::optional<QString> &sourceApplication)
{
    const QString text = copiedText.trimmed();
    if (text.isEmpty() || text.size() > kMaxLineLength || text.contains(QLatin1Char('\n')))
        return {};
    if (text.startsWith(QLatin1String("file://"))) {
        const QUrl url(text);
        if (url.isValid() && url.isLocalFile())
            return {existingFileURL(url)};
    }
    QString expanded = text;
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    if (expanded.startsWith(QLatin1Char('/')))
        return {existingFileURL(QUrl::fromLocalFile(expanded))};
    if (!looksLikePathCandidate(text))
        return {};
    return {std::nullopt, isCodeEditor(sourceApplication) || text.contains(QLatin1Char('/'))};
}

std::optional<QUrl> CopiedFilePaths::resolveInWorkspaces(const QString &copiedText,
                                                         const std::optional<QString> &sourceApplication, qint64 nowMs)
{
    const QString text = copiedText.trimmed();
    const bool editor = isCodeEditor(sourceApplication);
    const QList<QString> folders = recentEditorWorkspaceFolders(nowMs);
    for (const QString &folder : folders)
        if (auto url = existingFileURL(QUrl::fromLocalFile(QDir::cleanPath(folder + QLatin1Char('/') + text))))
            return url;
    if (editor && !text.contains(QLatin1Char('/'))) {
        int budget = kSearchEntryBudget;
        for (const QString &folder : folders)
            if (auto url = findFile(text, folder, kSearchDepth, budget))
                return url;
    }
    return std::nullopt;
}

std::optional<QUrl> CopiedFilePaths::fileURL(const QString &copiedText, const std::optional<QString> &sourceApplication)
{
    const Direct direct = resolveDirectly(copiedText, sourceApplication);
    if (!direct.needsWorkspaces)
        return direct.url;
    return resolveInWorkspaces(copiedText, sourceApplication, m_clock.monotonicMs());
}
