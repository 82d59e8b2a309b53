#pragma once
// The clipboard feature's coordinator on memory services and a hand-driven
// clock: a simulated desktop (its applications, clipboard and keys), the
// clipboard keys on a memory grabber, one screen 1440×900 with a work area
// 1440×875, recorded windows, pointer presses delivered by hand, and a local
// clipboard history.

#include "clipboard/ClipboardFeatureCoordinator.h"
#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/ClipboardPanelWindows.h"

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "hotkeys/HotkeyHandler.h"
#include "insertion/AppClassification.h"
#include "insertion/AppSettings.h"
#include "screencontext/browserpage/BrowserVerdicts.h"

#include "platform/Platform.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"
#include "platform/memory/MemoryDistributedNotifications.h"
#include "platform/memory/MemoryEventMonitorSource.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace coordinatorrig {

using Window = ClipboardPanelWindows::Window;

inline QString windowName(Window w)
{
    switch (w) {
    case Window::History:
        return QStringLiteral("history");
    case Window::AskAI:
        return QStringLiteral("ask");
    case Window::MediaBar:
        return QStringLiteral("bar");
    }
    return {};
}

// What the coordinator asked of its windows, in order ("show history",
// "fade history 100", "close ask" …).
class RecordingWindows : public ClipboardPanelWindows {
public:
    QStringList calls;
    QMap<Window, QRectF> frames;
    QMap<Window, bool> shown;
    std::shared_ptr<ClipboardPanelModel> historyModel;
    bool askAIHadContent = false;
    std::function<void(bool)> permissionAnswer;
    QString permissionTitle;

    ~RecordingWindows() override { dropContent(); }

    void showHistory(std::shared_ptr<ClipboardPanelModel> model, const QRectF &frame) override
    {
        historyModel = std::move(model);
        open(Window::History, frame);
    }
    void showAskAI(QWidget *content, const QRectF &frame) override
    {
        askAIHadContent = content != nullptr;
        keep(Window::AskAI, content);
        open(Window::AskAI, frame);
    }
    void showMediaBar(QWidget *content, const QRectF &frame) override
    {
        keep(Window::MediaBar, content);
        open(Window::MediaBar, frame);
    }
    void fadeOut(Window w, int ms) override { calls << QStringLiteral("fade %1 %2").arg(windowName(w)).arg(ms); }
    void close(Window w) override
    {
        if (!shown.value(w))
            return;
        shown[w] = false;
        calls << QStringLiteral("close ") + windowName(w);
        if (w == Window::History)
            historyModel.reset();
        keep(w, nullptr);
    }
    bool isShown(Window w) const override { return shown.value(w); }
    void askForKeyPermission(const QString &title, const QString &, std::function<void(bool)> answer) override
    {
        calls << QStringLiteral("ask permission");
        permissionTitle = title;
        permissionAnswer = std::move(answer);
    }

private:
    void open(Window w, const QRectF &frame)
    {
        shown[w] = true;
        frames[w] = frame;
        calls << QStringLiteral("show ") + windowName(w);
    }
    void keep(Window w, QWidget *content)
    {
        delete m_content.take(w);
        if (content)
            m_content.insert(w, content);
    }
    void dropContent()
    {
        qDeleteAll(m_content);
        m_content.clear();
    }
    QMap<Window, QWidget *> m_content;
};

// Keys as they reach the desktop: which, when, and which application was in front.
class RecordingKeys : public KeySender {
public:
    RecordingKeys(ManualClock &clock, SimulatedDesktop &desktop) : m_clock(clock), m_desktop(desktop) {}
    bool available = true;
    QStringList presses; // "Ctrl+V@100 → 42"

    bool isAvailable() const override { return available; }
    bool press(Key key) override
    {
        if (!available)
            return false;
        const auto front = m_desktop.applications().frontmost();
        presses << QStringLiteral("%1@%2 → %3").arg(name(key)).arg(m_clock.monotonicMs()).arg(front ? front->pid : 0);
        return true;
    }
    bool type(const QString &) override { return false; }

private:
    static QString name(Key key)
    {
        switch (key) {
        case Key::Paste:
            return QStringLiteral("Ctrl+V");
        case Key::TerminalPaste:
            return QStringLiteral("Ctrl+Shift+V");
        case Key::Return:
            return QStringLiteral("Return");
        case Key::Tab:
            return QStringLiteral("Tab");
        case Key::Copy:
            return QStringLiteral("Ctrl+C");
        }
        return {};
    }
    ManualClock &m_clock;
    SimulatedDesktop &m_desktop;
};

class FakeStream : public askai::Stream {
public:
    QStringList calls;
    ManualClock *clock = nullptr;
    bool streaming = false;
    void prepareForStream() override { calls << QStringLiteral("prepare"); }
    // "send <prompt>@<time> → <application asked from, or none>"
    void send(const QString &prompt, std::optional<RunningApplication> target,
              std::function<void()> completion) override
    {
        calls << QStringLiteral("send %1@%2 → %3")
                     .arg(prompt)
                     .arg(clock ? clock->monotonicMs() : -1)
                     .arg(target ? QString::number(target->pid) : QStringLiteral("none"));
        if (completion)
            completion();
    }
    void cancel() override { calls << QStringLiteral("cancel"); }
    bool isStreaming() const override { return streaming; }
};

struct Rig {
    platform::MemoryServices platform;
    ManualClock &clock = platform.clock();
    SimulatedDesktop desktop{&clock};
    // The simulated desktop's browsers: its https handlers.
    BrowserVerdicts browsers{[] { return std::optional<QStringList>(QStringList{QStringLiteral("firefox")}); }};
    struct InstalledBrowsers {
        explicit InstalledBrowsers(BrowserVerdicts *verdicts) { classification::installBrowserVerdicts(verdicts); }
        ~InstalledBrowsers() { classification::installBrowserVerdicts(nullptr); }
    } installedBrowsers{&browsers};
    MemoryPasteboard pasteboard{desktop};
    AppSettings settings{platform.defaults()};
    MemoryHotkeyGrabber grabber{clock};
    HotkeyHandler hotkeys{grabber, settings};
    std::unique_ptr<ClipboardManager> manager;
    RecordingKeys keys{clock, desktop};
    MemoryScreenProvider screens;
    MemoryEventMonitorSource pointerEvents;
    MemoryDistributedNotifications siblings;
    RecordingWindows windows;
    FakeStream stream;
    QStringList polling; // "pause@0", "resume@300"
    QStringList told;
    int helpShown = 0;
    int settingsShown = 0;
    std::unique_ptr<ClipboardFeatureCoordinator> coordinator;

    static constexpr qint64 kOwnPid = 7;
    static constexpr qint64 kEditor = 42;
    static constexpr qint64 kTerminal = 43;
    static constexpr qint64 kBrowser = 44;

    // sharedHistory: the folder of a history shared with the sibling
    // application (left unopened); none: a fresh local history.
    explicit Rig(bool withAskAI = false, bool withMediaBar = false, const QString &sharedHistory = {})
    {
        HoldwellConfig::reset();
        if (!sharedHistory.isEmpty()) {
            HoldwellConfig::setHistoryDirectoryOverride(sharedHistory);
            HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        }
        manager = std::make_unique<ClipboardManager>(ClipboardManager::Services{clock, clock, pasteboard});
        if (sharedHistory.isEmpty())
            manager->clearHistory();
        stream.clock = &clock;
        ScreenInfo screen;
        screen.name = QStringLiteral("main");
        screen.frame = QRectF(0, 0, 1440, 900);
        screen.visibleFrame = QRectF(0, 0, 1440, 875);
        screens.setScreens({screen});
        screens.setMainScreenIndex(0);
        screens.setPointer(QPointF(720, 700));
        desktop.applications().launch({kOwnPid, QStringLiteral("Vantorix"), QStringLiteral("vantorix"), {}, 1});
        desktop.applications().launch({kEditor, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 2});
        desktop.applications().launch(
            {kTerminal, QStringLiteral("XTerm"), QStringLiteral("xterm"), QStringLiteral("/usr/bin/xterm"), 3});
        desktop.applications().launch({kBrowser, QStringLiteral("Firefox"), QStringLiteral("firefox"), {}, 4});
        desktop.applications().setFrontmost(kEditor);

        ClipboardFeatureCoordinator::Services s{settings, hotkeys, *manager,      desktop.applications(),
                                                keys,     screens, pointerEvents, siblings,
                                                clock,    windows};
        s.ownPid = kOwnPid;
        s.pausePolling = [this] { polling << QStringLiteral("pause@%1").arg(clock.monotonicMs()); };
        s.resumePolling = [this] { polling << QStringLiteral("resume@%1").arg(clock.monotonicMs()); };
        s.pageHost = [](RunningApplication) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("chat.example.org");
        };
        s.openKeyPermissionHelp = [this] { ++helpShown; };
        s.openSettings = [this] { ++settingsShown; };
        s.tell = [this](const QString &text) { told << text; };
        if (withAskAI) {
            s.askAI.stream = &stream;
            s.askAI.makePanel = [](const askai::PanelHooks &) { return new QWidget; };
        }
        if (withMediaBar)
            s.askAI.makeMediaBar = [](const askai::MediaBarHooks &) { return new QWidget; };
        coordinator = std::make_unique<ClipboardFeatureCoordinator>(s);
    }

    ~Rig()
    {
        coordinator.reset();
        manager.reset();
        HoldwellConfig::reset();
    }

    // setup() and the deliveries of the settings it waits for.
    void start(bool enabled = true)
    {
        if (settings.clipboardHistoryEnabled() != enabled)
            settings.setClipboardHistoryEnabled(enabled);
        coordinator->setup();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void copy(const QString &text) { manager->add(ClipboardItem::text(text, clock.now(), QStringLiteral("Notes"))); }
};

} // namespace coordinatorrig
