#pragma once
// What kind of application owns a field: Chromium-based applications (asked
// to expose their accessibility tree), and applications whose fields take
// text by clipboard and paste key (browsers, Electron applications, web
// content), and terminals (which paste with Ctrl+Shift+V).

#include "platform/FrontmostApplication.h"

#include <QString>
#include <QStringList>

class BrowserVerdicts;

namespace classification {

// The seven browser identifiers that always prefer keyboard insertion.
const QStringList &browserIdentifiers();
// The browser identifier of an application's desktop id, or empty.
QString browserIdentifier(const QString &desktopId);
// A Chromium renderer's resource pack beside the program file.
bool isChromiumApp(const RunningApplication &app);
// An Electron application: its bundled app archive beside the program file.
bool isElectronApp(const RunningApplication &app);
bool prefersKeyboardInsertion(const RunningApplication &app, bool inWebContent);
// A web browser: an application the installed verdicts name (the desktop's
// https handlers); none installed, no application is one.
bool isWebBrowser(const RunningApplication &app);
void installBrowserVerdicts(BrowserVerdicts *verdicts); // not owned
// A terminal emulator, by its window class.
bool isTerminal(const RunningApplication &app);
// A terminal none of whose keys pastes the clipboard as it comes (xterm's:
// Shift+Insert pastes the mouse's selection, Ctrl+Shift+V types a control
// character), by its window class.
bool pastesClipboardByNoKey(const RunningApplication &app);
// An editor whose window takes typed text though it shows no focused element
// on the accessibility bus, by its window class (a build's own class among
// them: "Emacs-gtk"), and whose Ctrl+V is no paste.
bool isKeyboardEditor(const RunningApplication &app);

} // namespace classification
