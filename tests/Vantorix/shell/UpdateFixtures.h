#pragma once
// Update archives and signing keys made by the tests: tar.gz archives with any
// entries (also hostile ones), an Ed25519 key pair, and the appcast control.

#include <QByteArray>
#include <QList>
#include <QString>

namespace updatefixtures {

struct Entry {
    enum Kind { File, Directory, Symlink, Hardlink };
    QString path;
    Kind kind = File;
    QByteArray content; // File: the bytes; Symlink/Hardlink: the target
    int mode = 0644;
};

QByteArray tarGz(const QList<Entry> &entries);

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};
KeyPair makeKeyPair();
QByteArray sign(const QByteArray &data, const KeyPair &key);

} // namespace updatefixtures
