#pragma once
// The clipboard feature's controller: its two system-wide keys open the
// history panel and the Ask-AI panel, it follows the feature's switch and the
// media bar's setting, tells the sibling clipboard application when its
// clipboard role may have changed and takes its keys back when the sibling
// yields, and pastes the chosen entry into the application that was in front
// before a panel opened.
//
// The clipboard poller follows the switch on its own (it records nothing
// while the history is off); the coordinator only pauses it around the
// panel's own clipboard writes.
//
// Pasting: the panel's window goes at once, the previous application is
// brought forward, Ctrl+V (Ctrl+Shift+V in a terminal) follows 0.1 s later
// and Return 0.01 s after it where Auto-Enter applies; polling resumes 0.2 s
// (0.25 s) after the paste key. X11 sends keys to whatever has the focus, so
// each key goes only while that application is still the active window's;
// otherwise the entry stays on the clipboard and the user is told.
//
// GUI thread only; every delay runs on the given scheduler.

#include "clipboard/core/AskAIParts.h"

#include "Holdwell/store/core/ClipboardItem.h"
#include "platform/Clock.h"
#include "platform/EventMonitorSource.h"
#include "platform/FrontmostApplication.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class ClipboardManager;
class ClipboardPanelModel;
class ClipboardPanelWindows;
class DistributedNotifications;
class HotkeyHandler;
class KeySender;
class ScreenProvider;

class ClipboardFeatureCoordinator : public QObject {
    Q_OBJECT
public:
    static const QString kActivityChanged;
    static const QString kSiblingYielded;
    static const QString kAskAINotAvailable;
    static const QString kKeyPermissionTitle;
    static const QString kKeyPermissionText;

    static constexpr qint64 kPasteDelayMs = 100;
    static constexpr qint64 kReturnDelayMs = 10;
    static constexpr qint64 kResumeDelayMs = 200;
    static constexpr qint64 kResumeDelayWithReturnMs = 250;
    static constexpr qint64 kHistoryFadeOutMs = 100;
    static constexpr qint64 kAskDelayMs = 1000;
    // The history's first showing waits this long at most for the store's
    // first read; its rows follow if they come later.
    static constexpr qint64 kFirstReadWaitMs = 250;

    struct Services {
        AppSettings &settings;
        HotkeyHandler &hotkeys;
        ClipboardManager &manager;
        FrontmostApplication &applications;
        KeySender &keys;
        ScreenProvider &screens;
        EventMonitorSource &pointerEvents;
        DistributedNotifications &siblings;
        Scheduler &scheduler;
        ClipboardPanelWindows &windows;
        // The clipboard poller's pause and resume (ClipboardMonitor).
        std::function<void()> pausePolling = {};
        std::function<void()> resumePolling = {};
        qint64 ownPid = 0;
        askai::Parts askAI = {};
        // The host of the page a web browser shows (none for other applications).
        std::function<QCoro::Task<std::optional<QString>>(RunningApplication)> pageHost = {};
        // The help that explains how to allow synthetic keys.
        std::function<void()> openKeyPermissionHelp = {};
        // The desktop window's settings page.
        std::function<void()> openSettings = {};
        // A short notice the user sees (a toast).
        std::function<void(const QString &)> tell = {};
    };

    explicit ClipboardFeatureCoordinator(Services services, QObject *parent = nullptr);
    ~ClipboardFeatureCoordinator() override;

    // Connects the keys and applies the switch; once, right after construction.
    void setup();

    void showPanel();
    void hidePanel();
    void showAIPanel();
    void hideAIPanel();
    // Ask-AI first, then the history panel.
    void closePanels();
    // Pastes what is on the clipboard into the previous application.
    void paste();
    // Opens the Ask-AI panel and asks the question (from the history panel).
    void submitAIPrompt(const QString &prompt);
    // The shell's operations: "showPanel", "showAIPanel", "closePanels",
    // "hidePanel", "paste"; false for an unknown one.
    bool operation(const QString &name);

    std::optional<RunningApplication> previousApplication() const { return m_previous; }
    // The history panel's model while it is shown.
    ClipboardPanelModel *panelModel() const { return m_panelModel.get(); }
    bool hasPointerMonitor() const { return m_panelClicks != 0; }
    bool hasAIPointerMonitor() const { return m_aiClicks != 0; }

Q_SIGNALS:
    // After each run of applyEnabledState().
    void enabledStateApplied(bool enabled);

private:
    void observeSettings();
    void applyEnabledState();
    void siblingYielded();
    void rememberPreviousApp();
    // The history panel closes and Ask AI opens in its place.
    void switchToAIPanel();
    // The Ask-AI key: switches from the history panel, else shows Ask AI.
    void aiKeyPressed();
    QCoro::Task<void> readPreviousPage(RunningApplication app, quint64 generation);
    std::optional<QRectF> workArea() const;
    QRectF place(const QSizeF &size) const;
    void showHistory();
    void updateMediaBar();
    void closeMediaBar();
    void removePanelClicks();
    void removeAIClicks();
    void askAI(const QString &prompt);
    void performPaste(bool pressReturn, qint64 resumeDelayMs);
    bool stillInFront(const RunningApplication &target) const;
    void keepOnClipboard(const QString &why);
    void askForKeyPermission();
    void resumePolling();

    Services m_s;
    std::optional<RunningApplication> m_previous;
    std::optional<QString> m_previousHost;
    quint64 m_previousGeneration = 0;
    // One panel hands over to the other: the application remembered by the
    // first stays the one to paste or type into.
    bool m_switchingPanels = false;
    std::shared_ptr<ClipboardPanelModel> m_panelModel;
    quint64 m_historyGeneration = 0;
    quint64 m_panelRequest = 0; // a show waiting for the first read runs only while current
    std::optional<QRectF> m_mediaBarFrame;
    EventMonitorSource::Token m_panelClicks = 0;
    EventMonitorSource::Token m_aiClicks = 0;
};
