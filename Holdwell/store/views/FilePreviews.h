#pragma once
// Previews of copied files: the text of a text file at full size, and a
// square picture of a file (a thumbnail of a picture, a rendered page of a
// text or source file, the desktop's cached thumbnail of anything else).
// Reading is bounded (512000 bytes of text, 256000 bytes rendered, 512 bytes
// sniffed, 64 MiB of a picture); only a regular file is read, never in a way
// that waits (a copied path may name a FIFO or a device); every failure
// answers none. No state; callable from any thread (the rendered page needs
// the GUI application's fonts), best on readers() so that a slow disk holds
// up none of the program's other work.

#include <QImage>
#include <QString>

class QThreadPool;
#include <QStringList>
#include <optional>

namespace FilePreviews {

constexpr qint64 kPreviewTextBytes = 512000;
constexpr qint64 kSniffedFileBytes = 256000;
constexpr qint64 kRenderedBytes = 256000;
constexpr int kRenderedLines = 32;
constexpr qint64 kPictureFileBytes = 64 * 1024 * 1024;
constexpr qint64 kThumbnailFileBytes = 16 * 1024 * 1024;
// A preview not there by then is shown without it.
constexpr int kPreviewDeadlineMs = 3000;

// The threads that read previews: a few, of their own, and never waited for
// when the program ends (a read stuck on a dead network share must not hold
// up quitting), so it is made once and lives as long as the process.
QThreadPool &readers();

// The 54 extensions rendered as text without looking at the content.
const QStringList &textFileExtensions();

// UTF-8, else UTF-16 (with its byte order mark), else Windows-1252; none
// when none of them fits.
std::optional<QString> decodedText(const QByteArray &bytes);
// The first 512000 bytes as text, followed by "\n\n…" when cut there.
std::optional<QString> readFilePreviewText(const QString &path);
// At most 256000 bytes whose first 512 are tabs, line breaks and printable ASCII.
bool looksLikeTextFile(const QString &path);
// The picture scaled to fit the size (its orientation applied).
std::optional<QImage> imageFileThumbnail(const QString &path, int maxPixelSize);
// The first 32 lines drawn on a light square of the given side.
std::optional<QImage> renderTextPreview(const QString &path, int size);
// The desktop's cached thumbnail ($XDG_CACHE_HOME/thumbnails), if any.
std::optional<QImage> cachedThumbnail(const QString &path);
// Pictures by extension (no fallback), text, then the cached thumbnail.
std::optional<QImage> filePreviewImage(const QString &path, int pixelSize);

} // namespace FilePreviews
