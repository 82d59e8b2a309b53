#pragma once
// The application's folders, mapped to the XDG base directories:
//   application support -> $XDG_DATA_HOME/Vantorix    (~/.local/share/Vantorix)
//   logs                -> $XDG_STATE_HOME/Vantorix   (~/.local/state/Vantorix)
//   caches              -> $XDG_CACHE_HOME/Vantorix   (~/.cache/Vantorix)
//   preferences         -> $XDG_CONFIG_HOME/Vantorix  (~/.config/Vantorix)
// The environment is read at every call, so tests can point it elsewhere.
// None of these creates the folder.

#include <QString>

namespace Paths {
QString applicationSupport();
QString logs();
QString caches();
QString preferences();
// The folder of the maker's shared data beside the application's own
// ($XDG_DATA_HOME/Marrowfen), used by packages shared with sibling applications.
QString makerSupport();
}
