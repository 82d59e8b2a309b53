#pragma once
// The application's folders, mapped to the XDG base directories:
//   application support -> $XDG_DATA_HOME/Vantorix    (~/.local/share/Vantorix)
//   logs                -> $XDG_STATE_HOME/Vantorix   (~/.local/state/Vantorix)
//   caches              -> $XDG_CACHE_HOME/Vantorix   (~/.cache/Vantorix)
//   preferences         -> $XDG_CONFIG_HOME/Vantorix  (~/.config/Vantorix)
// The environment is read at every call, so tests can point it elsewhere.
// None of these creates the folder.
//
// What the application keeps there is the user's alone: folders are made with
// makePrivateFolder() (0700) and files are made user-only (0600), whatever the
// umask.

#include <QString>

namespace Paths {
QString applicationSupport();
QString logs();
QString caches();
QString preferences();
// The folder of the maker's shared data beside the application's own
// ($XDG_DATA_HOME/Marrowfen), used by packages shared with sibling applications.
QString makerSupport();

// Creates `path` and its missing parents as user-only folders (0700, whatever
// the umask) and makes every existing folder from the application's own folder
// above (one of those named here) down to `path` user-only as well, so folders
// left by earlier versions are closed too. False with the system's reason when
// the folder cannot be made or is not a folder.
bool makePrivateFolder(const QString &path, QString *error = nullptr);
// Makes an existing file user-only (0600); false when its mode cannot be set.
bool makePrivateFile(const QString &path);
}
