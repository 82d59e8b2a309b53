#pragma once
// Where a copied secret came from, as a short label: the application's name,
// or, for a web browser (whose name says nothing about the site), a person's
// first name from an e-mail address in the window title and a short site or
// page name ("Anna Mailbox"). Stateless; the tables are built once; callable
// from any thread.

#include <QString>
#include <QStringList>
#include <optional>

namespace ClipboardCopySource {

// The desktop ids of the web browsers (exact, lower case).
const QStringList &browserDesktopIds();
// The names browsers add to their window titles (exact).
const QStringList &browserNames();
// The separators a window title is cut at, in order.
const QStringList &titleSeparators();

std::optional<QString> label(const std::optional<QString> &appName, const std::optional<QString> &desktopId,
                             const std::optional<QString> &windowTitle);
// The first letter run of the local part longer than one letter, capitalised.
std::optional<QString> personName(const QString &email);

} // namespace ClipboardCopySource
