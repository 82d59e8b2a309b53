#pragma once
// What a history entry carries when it is dragged out to another program. A
// file: its URL ("text/uri-list") and its name as plain text. An image: its
// PNG bytes ("image/png") and, for the file managers, browsers and editors
// that take only files, a "text/uri-list" of a temporary PNG.
//
// The temporary files live in "FennickDrags" in the user's runtime folder
// ($XDG_RUNTIME_DIR, which only the user can enter): the folder is made 0700
// and used only when it is a real folder of this user that nobody else can
// enter; each file is created new (an earlier one of the same name is
// removed first) and never through a symbolic link, readable by the user
// alone. They go when the session ends, with the runtime folder.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QString>
#include <optional>

class QMimeData;

namespace clipboarddrag {

inline const QString kFolderName = QStringLiteral("FennickDrags");

// The drag folder in the runtime folder, made when missing; none (and why)
// when the runtime folder is unset or the folder cannot be trusted.
std::optional<QString> dragFolder(const QString &runtimeDir, QString *why = nullptr);
// "clip-" + the first 8 characters of the upper-case identifier + ".png".
QString imageFileName(const ClipboardItem &item);
// Writes the bytes as a new file of that name in the folder; its path, or
// none (and why).
std::optional<QString> writeDragFile(const QString &folder, const QString &name, const QByteArray &bytes,
                                     QString *why = nullptr);
// The PNG bytes of an image entry (other image formats are converted); none
// when the entry has no readable picture.
std::optional<QByteArray> pngBytes(const ClipboardItem &item);
// The drag's data, or nullptr when the entry has nothing to drag (a text, a
// file whose location does not parse, an image without bytes). Without a
// usable drag folder an image carries its PNG bytes alone (logged).
QMimeData *mimeData(const ClipboardItem &item, const QString &runtimeDir);

} // namespace clipboarddrag
