#pragma once
// The program's own icons: the application's icon and the few symbols its
// menus and popover draw. They ship as SVG files under resources/icons/hicolor
// (the install puts them under share/icons/hicolor) and are compiled into the
// program as well, so a build tree and an installed program find the same
// icons whatever icon theme the desktop has.

#include <QIcon>
#include <QImage>
#include <QStringList>

namespace appicons {

inline constexpr char kApplication[] = "vantorix";
inline constexpr char kCopy[] = "vantorix-copy";
inline constexpr char kCopied[] = "vantorix-copied";
inline constexpr char kQuit[] = "vantorix-quit";
inline constexpr char kWarning[] = "vantorix-warning";
inline constexpr char kStop[] = "vantorix-stop";
inline constexpr char kRefresh[] = "vantorix-refresh";
inline constexpr char kUpdate[] = "vantorix-update";
inline constexpr char kGlobe[] = "vantorix-globe";
inline constexpr char kWindow[] = "vantorix-window";

// Every name above.
QStringList names();
// The icon of that name (an icon that draws nothing for an unknown name).
QIcon icon(const QString &name);
// The application's icon at size × size pixels.
QImage applicationImage(int size);
// The SVG text of an icon, to install it where the desktop looks.
QByteArray svg(const QString &name);

} // namespace appicons
