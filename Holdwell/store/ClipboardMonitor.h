#pragma once
// The clipboard poller: while it runs it looks at the clipboard's change
// count twice a second, and turns each new change into items that it adds to
// the history (ClipboardManager::add).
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
// stopped or paused is never recorded. GUI thread only.

#include "Holdwell/store/CopiedFilePaths.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/Clock.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

class ClipboardManager;
class FrontmostApplication;
class Pasteboard;

class ClipboardMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)

public:
    static constexpr qint64 kPollingIntervalMs = 500;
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

    // The items one clipboard change gives (no frontmost application asked).
    QList<ClipboardItem> readItems(const std::optional<QString> &sourceApplication);
    static bool shouldSkip(const Pasteboard &pasteboard);

Q_SIGNALS:
    void isMonitoringChanged();
    // The ids of the image and file items the latest change gave, with its count.
    void mediaCopied(const QSet<QUuid> &ids, quint64 changeCount);

private:
    void schedulePoll();
    QList<QUrl> readFiles(const std::optional<QString> &sourceApplication);
    QList<QUrl> fileURLsInText(const QString &text) const;
    QList<QUrl> codeResources(const QByteArray &json) const;

    Pasteboard &m_pasteboard;
    FrontmostApplication &m_frontmost;
    ClipboardManager &m_manager;
    Clock &m_clock;
    Scheduler &m_scheduler;
    std::function<std::optional<QString>()> m_copySource;
    CopiedFilePaths m_paths;
    bool m_monitoring = false;
    bool m_polling = false;
    quint64 m_lastChangeCount = 0;
    Scheduler::TimerId m_timer{};
};
