#pragma once
// The decisions of the workflows editor that need no web engine: the account
// part and the stored identifier of a web store, where a navigation or a
// window opening may go, the dashboard's hand-on to the workflows, and the
// style that hides the web application's own sidebar. The editor process and
// the page's store both follow it.
//
// Only the origin in use loads inside the editor (https; plain http only for
// the loopback origin), plus about: and blob:. A clicked link to another web
// address goes to the default browser and a clicked mail link to the mail
// application; the same addresses reached any other way (a redirect, a
// script) are dropped, and so are file: and every other scheme.

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace workflowpolicy {

inline constexpr const char *kWorkflowsPath = "/vantorix/dashboard/workflows";

// " A@X " → "a@x"; none or blank → "guest".
QString accountPart(const std::optional<QString> &email);
// The stored identifier when it is a UUID, else a new random one.
QUuid storeIdentifier(const QString &stored);
// An origin as written in keys and in the style's check: scheme, host and a
// port other than the scheme's own, without a trailing slash.
QString originText(const QUrl &origin);
QUrl workflowsUrl(const QUrl &origin);
// Loopback hosts: localhost, 127.0.0.0/8 and ::1.
bool isLoopback(const QUrl &url);
// The same scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b);

// A navigation of the editor: every http and https address, and the page's
// own "about" and "blob" ones, load inside it; a clicked link of another
// scheme goes to the desktop's handler of that scheme (a mail link to the
// mail program), one of the refused schemes excepted; anything else stops.
enum class Navigation { Allow, OpenWithSystem, Drop };
Navigation navigation(const QUrl &url, bool clickedLink, const QUrl &origin);
// Schemes never handed to the desktop: local files (a handler may run what
// they name), scripts and inline data, and the program's own links (a page
// must not sign the program in or drive it).
bool isRefusedOutside(const QUrl &url);
// What may leave the editor for the desktop's handlers: https, plain http to
// this computer, and a scheme that is no web one and not refused.
bool mayHandOutside(const QUrl &url);

enum class WindowOpening { LoadInEditor, OpenInBrowser, Drop };
WindowOpening windowOpening(const QUrl &url, const QUrl &origin);

// A finished load on the editor's host at exactly the dashboard goes on to the workflows.
bool leadsOnToWorkflows(const QUrl &url, const QUrl &origin);

// The script run at each document's creation in the main frame: on the
// origin in use only, a style that hides ".vantorix-workspace > aside".
QString sidebarScript(const QUrl &origin);

} // namespace workflowpolicy
