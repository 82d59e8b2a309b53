#pragma once
// Checking and unpacking a downloaded update: the Ed25519 signature of the
// archive's bytes against the built-in public key, then a tar archive (gzip,
// xz or plain) unpacked into a fresh folder. An archive holding an absolute
// path, a ".." segment (also in a link's target, so no chain of links can climb
// out), a hard link or a device entry, more than the allowed unpacked size, or
// an "Info.json" whose version is not the one the feed offered is refused as a
// whole, before anything is written. After unpacking, every path is resolved
// on disk and must stay inside the folder.

#include <QByteArray>
#include <QString>

namespace updatepackage {

// True only when the signature (64 bytes) of data verifies with the key (32 bytes).
bool verifySignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// The built-in public key of the update feed (32 bytes).
QByteArray builtInPublicKey();

struct UnpackResult {
    bool ok = false;
    QString error;
};

struct UnpackLimits {
    // The archive's "Info.json" must name this version ("CFBundleShortVersionString").
    QString version;
    // The sum of the entries' sizes.
    qint64 maxUnpackedBytes = 1024LL * 1024 * 1024;
};

// Checks every entry, then unpacks into destination, which must not exist yet.
UnpackResult unpack(const QByteArray &archive, const QString &destination, const UnpackLimits &limits);

} // namespace updatepackage
