#pragma once
// The clipboard poller: while it runs it looks at the clipboard's change
// count twice a second, or at each change the desktop announces where the
// pasteboard announces them (then no timer runs), and turns each new change
// into items that it adds to the history (ClipboardManager::add).
//
// Skipped changes: those carrying a concealed, transient or auto-generated
// marker, a password manager's type, or the desktop's password hint
// "x-kde-passwordManagerHint" with the value "secret". Text this program
// wrote itself (Pasteboard::typedTextMarker) enters the history but is not
// counted as a copy.
//
// One change gives files (file URLs; the file managers' path list
// "x-special/gnome-copied-files"; the code editors' "code/file-list" and
// resource lists; "file://" lines of a URI list or of the text; copied paths,
// all of which must resolve), else an image, else the text. Several files are
// added in order, so the last is on top.
//
// Only the CLIPBOARD selection is read. A change made while the poller is
// stopped or paused is never recorded. GUI thread only, but for copied paths
// that need the code editors' workspaces: those are resolved on a worker,
// polling waits meanwhile, and the change is recorded when it is back (not
// once the poller has been stopped).

#include "Holdwell/store/CopiedFilePaths.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class ClipboardManager;
class Pasteboard;

class ClipboardMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)

public:
    static constexpr qint64 kPollingIntervalMs = 500;
    // The largest copies kept in the history: text of at most this many
    // characters, images of at most this many bytes as PNG. A larger copy is
    // skipped (with a log line).
    static constexpr qsizetype kMaxTextCharacters = 1000000;
    static constexpr qsizetype kMaxImageBytes = 20 * 1024 * 1024;
    // The types whose presence makes a change be ignored.
    static const QStringList &ignoredTypes();
    static const QStringList &codeResourceTypes();

    struct Services {
        Pasteboard &pasteboard;
        FrontmostApplication &frontmost;
        ClipboardManager &manager;
        Clock &clock;
        Scheduler &scheduler;
        // The label of where a secret was copied (application and window);
        // none: not recorded.
        std::function<std::optional<QString>()> copySource = {};
        // The application that made the clipboard's content, as the desktop
        // knows it (the owner of the selection, also a tool without a
        // window); none, or unset: the application in front is credited.
        std::function<std::optional<RunningApplication>()> clipboardOwner = {};
    };

    explicit ClipboardMonitor(Services services, QObject *parent = nullptr);
    ~ClipboardMonitor() override;

    bool isMonitoring() const { return m_monitoring; }
    // Starts polling; nothing when already monitoring.
    void startMonitoring();
    // Stops polling.
    void stopMonitoring();
    // Stops the timer while the program writes the clipboard itself.
    void pausePolling();
    // Skips what happened meanwhile and polls again (only when monitoring).
    void resumePolling();
    // One poll, at once.
    void checkForChanges();

    static bool shouldSkip(const Pasteboard &pasteboard);
    // A copied path is being looked up in the workspaces.
    bool isResolving() const { return m_resolving; }

Q_SIGNALS:
    void isMonitoringChanged();
    // The ids of the image and file items the latest change gave, with its count.
    void mediaCopied(const QSet<QUuid> &ids, quint64 changeCount);
    // A change whose paths were looked up on the worker has been recorded.
    void resolved();
    // A copy over the size limits was skipped; the memory its reading took
    // can go back to the system.
    void largeCopySkipped();

private:
    // What one change holds: its files, or the path lines still to resolve,
    // and the image and text to fall back on.
    struct Change {
        quint64 count = 0;
        bool countsAsCopy = true;
        std::optional<QString> source;
        QDateTime at;
        QList<QUrl> files;
        QStringList pathLines; // every line when some need the workspaces
        QList<std::optional<QUrl>> resolvedLines;
        std::optional<QByteArray> png;
        std::optional<QString> text;
    };
    void schedulePoll();
    QList<ClipboardItem> items(const Change &change) const;
    void record(const Change &change);
    void resolveInWorkspaces(Change change);
    QList<QUrl> readFiles();
    // Copied paths, every line resolving without the workspaces; else the
    // lines in `change.pathLines` when some need them.
    QList<QUrl> readCopiedPaths(Change &change, const QString &text);
    QList<QUrl> fileURLsInText(const QString &text) const;
    QList<QUrl> codeResources(const QByteArray &json) const;

    Pasteboard &m_pasteboard;
    FrontmostApplication &m_frontmost;
    ClipboardManager &m_manager;
    Clock &m_clock;
    Scheduler &m_scheduler;
    std::function<std::optional<QString>()> m_copySource;
    std::function<std::optional<RunningApplication>()> m_clipboardOwner;
    std::shared_ptr<CopiedFilePaths> m_paths;
    QFuture<void> m_resolution;
    bool m_resolving = false; // until the worker's answer is recorded
    bool m_monitoring = false;
    bool m_polling = false;
    quint64 m_lastChangeCount = 0;
    Scheduler::TimerId m_timer{};
    bool m_announced = false; // the pasteboard announces its changes: no polling
    Scheduler::TimerId m_announcedCheck{};
};
