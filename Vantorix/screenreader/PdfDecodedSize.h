#pragma once
// How much a PDF's compressed streams hold once inflated, counted before the
// PDF library opens the file: a small file can carry a stream that inflates
// to gigabytes, and the library inflates a page's contents whole. Every
// "stream" of the file is inflated on the way (zlib, the PDF's Flate
// filter, also a stream inflated twice), nothing kept, until the total
// passes the limit. A stream that is not Flate (or is encrypted) counts as
// its own bytes.

#include <QString>

namespace pdfdecodedsize {

// Within what one import reads: 256 MiB inflated in all.
inline constexpr qint64 kMaxDecodedBytes = 256LL * 1024 * 1024;

// True when every stream of the file inflates to at most limit bytes in
// all (also when the file cannot be read: the library says so then).
bool fits(const QString &path, qint64 limit = kMaxDecodedBytes);

} // namespace pdfdecodedsize
