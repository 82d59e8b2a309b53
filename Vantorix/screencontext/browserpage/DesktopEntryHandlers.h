#pragma once
// The applications that the desktop's entries (".desktop" files in the XDG
// application folders) say open given types, read from the files themselves.
// GIO answers such a question from the desktop-file database
// ("mimeinfo.cache"), which a desktop without its tools never builds: there
// every installed browser is unknown to it unless one was chosen as the
// default.

#include <QStringList>

namespace desktopentries {

// "$XDG_DATA_HOME/applications", then "applications" in each of
// "$XDG_DATA_DIRS", with the base-directory fallbacks; the user's first.
QStringList applicationFolders();

// The desktop ids (file name without ".desktop", a subfolder joined with '-',
// lower case) of the applications in `folders` whose entry lists one of
// `types` in its "MimeType"; in the order of the folders, then of the names.
// An entry of an earlier folder hides one of the same id in a later folder,
// and an entry marked "Hidden=true" counts as removed.
QStringList handlersIn(const QStringList &folders, const QStringList &types);

} // namespace desktopentries
