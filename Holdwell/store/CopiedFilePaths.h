#pragma once
// Turns one line of copied text into the URL of an existing regular file:
// a "file://" link, an absolute or "~/" path, or a path relative to a
// workspace folder of the code editors (Cursor, Code) found in
// $XDG_CONFIG_HOME/<editor>/User/workspaceStorage/*/workspace.json. A bare
// file name is searched for below the workspaces only when a code editor
// copied it, at most 8 levels deep and over a bounded number of entries.
// Every failure answers none. One instance per poller (it caches the
// workspace folders for 300 s while the scan finds any).
//
// resolveDirectly() answers what needs no workspace and runs anywhere;
// resolveInWorkspaces() reads the editors' storage and walks folders, so the
// poller runs it on a worker, one call at a time.

#include "platform/Clock.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class CopiedFilePaths {
public:
    static constexpr int kMaxLineLength = 4096;
    static constexpr int kSearchDepth = 8;
    static constexpr int kSearchEntryBudget = 20000;

    explicit CopiedFilePaths(Clock &clock) : m_clock(clock) {}

    // A link, an absolute or "~/" path decided without the workspaces.
    struct Direct {
        std::optional<QUrl> url;
        bool needsWorkspaces = false; // a relative path or a bare name
    };
    static Direct resolveDirectly(const QString &copiedText, const std::optional<QString> &sourceApplication);
    // The rest of fileURL(): a relative path under a workspace folder, a bare
    // name below one. `nowMs` is the monotonic time of the copy.
    std::optional<QUrl> resolveInWorkspaces(const QString &copiedText, const std::optional<QString> &sourceApplication,
                                            qint64 nowMs);
    std::optional<QUrl> fileURL(const QString &copiedText, const std::optional<QString> &sourceApplication);
    static std::optional<QUrl> existingFileURL(const QUrl &url);
    static bool looksLikePathCandidate(const QString &text);
    static bool isCodeEditor(const std::optional<QString> &applicationName);
    QList<QString> recentEditorWorkspaceFolders() { return recentEditorWorkspaceFolders(m_clock.monotonicMs()); }
    QList<QString> recentEditorWorkspaceFolders(qint64 nowMs);
    qint64 nowMs() const { return m_clock.monotonicMs(); }
    // Depth first; `budget` entries at most are looked at.
    static std::optional<QUrl> findFile(const QString &name, const QString &folder, int depth, int &budget);

private:
    Clock &m_clock;
    QList<QString> m_folders;
    qint64 m_scannedAtMs = 0;
    bool m_scanned = false;
};
