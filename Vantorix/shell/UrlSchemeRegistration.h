#pragma once
// The desktop entry that makes "vantorix:" and "vantorix-auth:" links start
// this program (Exec=<program> %u), written into the user's applications
// folder and named the handler of both schemes with xdg-mime. The entry and
// its icon are 0644 whatever the umask (another user must not change what a
// link runs), and xdg-mime runs under umask 022 for mimeapps.list.

#include <QString>

namespace urlschemes {

// The entry's text for the given program.
QString desktopEntry(const QString &program);

// Writes "$XDG_DATA_HOME/applications/vantorix.desktop" when it differs and
// asks xdg-mime (in the background) to make it the schemes' handler. False
// when the file could not be written.
bool registerHandler(const QString &program);

} // namespace urlschemes
