#pragma once
// The menu bar of another application as a flat list of commands that voice
// commands can offer, choose and press: top-level menus left to right, items
// top to bottom, a submenu's items in place of the item that opens it. The
// "Help" menu, untitled menus, separators, disabled commands and the items
// that end the session or the application ("Quit …", "Log Out" …) are left
// out; at most 140 commands, at most three menu levels below the bar.
//
// An application whose window exports its menus over the session bus (a
// GTK application's menu model, a dbusmenu menu bar) has them read from
// there, by the same rules; its accessibility tree is read when the window
// exports none, or nothing usable.
//
// Reading is slow work across processes: it runs on the accessibility
// service's thread and blocks its caller, so never call actions() or press()
// on the GUI thread (prewarm() and the *Async forms run on a worker). A
// reading is kept per process for 30 s; clearCache() forgets them all.

#include "voicecommands/AppMenuAction.h"

#include "platform/FrontmostApplication.h"

#include <QCoroTask>

#include <QHash>
#include <QList>
#include <QMutex>
#include <functional>
#include <memory>
#include <optional>

class Accessibility;
class AccessibleTree;
class Clock;
class ExportedMenus;
struct ExportedMenuEntry;
class QThreadPool;

class AppMenuActions {
public:
    static constexpr int kMaxItems = 140;
    static constexpr int kMaxDepth = 3;
    static constexpr qint64 kCacheTtlMs = 30000;

    struct Services {
        Accessibility &accessibility;
        Clock &clock;
        // This program's own process: its menus are never read.
        qint64 ownPid = 0;
        // The application in front now, or none (for prewarm()).
        std::function<std::optional<RunningApplication>()> frontmost;
        // The menus windows export over the session bus; none: only the
        // accessibility tree is read.
        ExportedMenus *exported = nullptr;
    };

    explicit AppMenuActions(Services services);
    ~AppMenuActions();

    // The application's enabled menu commands in menu order; empty for no
    // application or this program. Blocks; any thread but the GUI thread.
    QList<AppMenuAction> actions(const std::optional<RunningApplication> &application);
    // Presses the command's element; false when the application refused or
    // has gone. Blocks; any thread but the GUI thread.
    bool press(const AppMenuAction &action);
    // The same, on a worker thread, for the GUI thread.
    QCoro::Task<QList<AppMenuAction>> actionsAsync(std::optional<RunningApplication> application);
    QCoro::Task<bool> pressAsync(AppMenuAction action);
    // Reads the frontmost application's commands on a worker so that the next
    // actions() for it is served from the cache. Returns at once.
    void prewarm();
    void clearCache();
    // Waits for the reads that prewarm() started (for shutdown and tests).
    void waitForPrewarms();

    // The walk itself, over one tree.
    static QList<AppMenuAction> readMenuBar(AccessibleTree &tree, qint64 pid);
    // The commands of exported top-level menus, by the same rules.
    static QList<AppMenuAction> fromExported(const QList<ExportedMenuEntry> &menus);
    // A toolkit's shortcut ("<Control><Shift>s", "<Primary>q", "Ctrl+Alt+F",
    // "n;<Alt>f:n;<Control>n") in the program's words: "Ctrl+Shift+S";
    // empty when it names no key.
    static QString shortcutText(const QString &binding);

private:
    struct Reading {
        qint64 atMs = 0;
        QList<AppMenuAction> actions;
    };

    Services m_s;
    QMutex m_lock;
    QHash<qint64, Reading> m_cache;
    std::unique_ptr<QThreadPool> m_pool;
};
