#pragma once
// The running program on a private desktop (scripts/with-desktop): starts the
// real vantorix executable signed in against an in-process stand-in, reads its
// verbose log, and drives the screen with xdotool.

#include "devservice/DevService.h"
#include "devservice/transcription/TranscriptionSocket.h"
#include "platform/desktop/AccessibleTree.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class LinuxAccessibility;
class SecretStore;
class UserDefaults;

namespace desktop {

bool haveDesktop(); // DISPLAY set and xdotool installed
// The settings file the program reads (the standard suite under this run's
// HOME), opened anew from the file; each change is written at once.
std::unique_ptr<UserDefaults> programSettings();
// The keyring the program reads (the desktop's Secret Service).
SecretStore &programKeyring();
// Runs xdotool (or another tool) and returns its standard output, trimmed.
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 5000);
// Runs a program to its end while this process's event loop (the stand-in)
// keeps running; true when it started within startMs and ended well within
// timeoutMs.
bool runToEnd(const QString &program, const QStringList &arguments, int timeoutMs, int startMs);
QRect windowGeometry(const QString &windowId);
// Visible windows whose name matches, or of the given process.
QStringList visibleWindowsNamed(const QString &name);
QStringList visibleWindowsOf(qint64 pid);
// Whether the window is mapped and all its ancestors too; false once it is
// unmapped or destroyed.
bool isViewable(const QString &windowId);
void click(const QPoint &at, int button = 1);
// The fonts the process has opened and the font configuration's caches it
// has read (FreeType and fontconfig map both); `readable`: whether its
// memory map could be read (a process that is not dumpable hides it).
QStringList fontFilesMappedBy(qint64 pid, bool *readable);
// How many connections the process has open to an X server (its unix
// sockets whose peer is an X server's socket, as ss shows them).
int xConnectionsOf(qint64 pid);
QRect trayIcon(); // the tray's area holding our icon
// The tray's area once it holds an icon (empty after timeoutMs without one).
QRect waitForTrayIcon(int timeoutMs = 5000);
// The window in front for the window manager, for a failure's message: its
// id, title, class and process, or what is missing.
QString describeActiveWindow();

// Sees one node of the accessibility tree; true ends the walk (found).
using NodeVisitor = std::function<bool(AccessibleTree &tree, const NodeRef &node)>;
// Visits the program's windows and their nodes, parents first, at most 40
// levels deep; true when a visit ended the walk.
bool walkTree(AccessibleTree &tree, qint64 pid, const NodeVisitor &visit);
// The same through the accessibility bus, off the GUI thread while the
// stand-in keeps answering; with `retryMs`, the tree is read again every
// 100 ms until a visit ends the walk or that time has passed. The visitor
// runs on the reading thread.
bool walkProgramTree(LinuxAccessibility &accessibility, qint64 pid, const NodeVisitor &visit, int retryMs = 0);

// Where on screen the program `pid` shows a control (not a label) of that
// accessible name, read through the accessibility bus off the GUI thread
// while the stand-in keeps answering; none after 10 s.
std::optional<QRect> controlNamed(LinuxAccessibility &accessibility, qint64 pid, const QString &name);
// The same for a name that matches the expression.
std::optional<QRect> controlNamed(LinuxAccessibility &accessibility, qint64 pid, const QRegularExpression &name);
// Whether any shown node of the program's windows reads `text` (a label's
// text or a control's name); with `where`, every such node's place on screen.
bool textShown(LinuxAccessibility &accessibility, qint64 pid, const QString &text, QList<QRect> *where = nullptr);
// Performs the accessible press of the program's shown control of that name
// (its "click", "press" or "activate", as a screen reader does), read
// through the accessibility bus; false when none is found within 10 s or it
// has no such action.
bool pressControl(LinuxAccessibility &accessibility, qint64 pid, const QString &name);
bool waitForText(LinuxAccessibility &accessibility, qint64 pid, const QString &text, int timeoutMs = 10000);

// The whole screen as xwd -root reads it (each window in its own visual,
// while the stand-in keeps answering); a null image when it could not be read.
QImage screenshot();
// How many pixels of `area` on the screen are within a small distance of `color`.
int pixelsOfColor(const QImage &screen, const QRect &area, QColor color);
// The lines of text a window draws, each with where it lies on screen (text
// recognition of the window's pixels: Qt leaves popup menus out of the
// accessibility tree).
QList<std::pair<QString, QRect>> linesShownIn(const QString &windowId);
QString joined(const QList<std::pair<QString, QRect>> &lines);
// Clicks the shown row (a node that is not a label) whose accessible name
// contains `line`, where the desktop window "Vantorix" shows that line. The
// recogniser can read a row's line together with the sidebar's label beside it
// ("Meetings meeting notes for tuesday"), so the click goes to the part of the
// read line that lies inside the row; false while the row or its line is not
// shown.
bool clickShownRow(LinuxAccessibility &accessibility, qint64 pid, const QString &line);
// Where that row is on screen.
std::optional<QRect> shownRowFrame(LinuxAccessibility &accessibility, qint64 pid, const QString &line);

class App;
// Opens the tray's menu and clicks the item that reads `item`; false (with
// what the menu showed in `shown`) when it is not found.
bool pressTrayItem(App &app, const QString &item, QString &shown);
// The same for the program running as that process.
bool pressTrayItem(qint64 pid, const QString &item, QString &shown);
// Opens the desktop window from the tray's popover (Ctrl+O) and activates
// it; false when a step did not show.
bool openDesktopWindowFromTheTray(App &app);
// The same, then its Settings page (Ctrl+,).
bool openSettingsFromTheTray(App &app);

class App {
public:
    App();
    ~App();
    devservice::DevService &service() { return *m_service; }
    devservice::TranscriptionSocketServer &socket() { return *m_socket; }
    // Signs in (settings and keyring of this run) and starts the program
    // against the stand-in as the local server ("--local-server").
    bool start(const QStringList &extra = {});
    // The same with the stand-in as the hosted service: the local server's
    // switch off, the stand-in's origin named as the hosted one.
    bool startAsHostedService(const QStringList &extra = {});
    // Waits for a line of the verbose log.
    bool waitForLog(const QString &text, int timeoutMs = 15000);
    QString log() const;
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    // The signed-in account's user id (the stand-in keys its data by it).
    QString userId() const { return m_userId; }
    void stop();

private:
    bool launch(bool hosted, const QStringList &extra);
    // The program's services in this process, over the settings file and the
    // keyring the program reads (opened anew at each launch): the device
    // identifier it signs in with, kept in that file, and the access token.
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<devservice::DevService> m_service;
    devservice::TranscriptionSocketServer *m_socket = nullptr;
    QProcess m_process;
    QString m_userId;
};

} // namespace desktop
