#pragma once
// The files an image tile is dragged out as: "clip-<first 8 characters of the
// item's id>.png" in a folder of the user's runtime folder ($XDG_RUNTIME_DIR,
// else the cache folder) that only the user can enter. The folder must be the
// user's own, a real folder (no link) with mode 0700; a file is made anew
// (never through a link, never an existing file). What goes wrong is a
// sentence in `error`; the drag then does not start.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QString>
#include <optional>

namespace recentmediadrag {

// The folder, made when missing; none when it cannot be made or is not safe.
std::optional<QString> dragFolder(QString *error = nullptr);
// Writes the PNG bytes of an image item; its path, or none.
std::optional<QString> writeImage(const ClipboardItem &item, const QByteArray &png, QString *error = nullptr);

} // namespace recentmediadrag
