#pragma once
// Checking and unpacking a downloaded update: the Ed25519 signature of the
// archive's bytes against the built-in public key, then a tar archive (gzip,
// xz or plain) unpacked into a fresh folder. An archive holding an absolute
// path, a ".." segment, a link that leads outside the folder, a hard link or a
// device entry is refused as a whole, before anything is written.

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

// Checks every entry, then unpacks into destination, which must not exist yet.
UnpackResult unpack(const QByteArray &archive, const QString &destination);

} // namespace updatepackage
