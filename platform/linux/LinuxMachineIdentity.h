#pragma once
#include "platform/MachineIdentity.h"

#include <QByteArray>
#include <QMutex>
#include <QStringList>

// The platform UUID of this computer, derived from the systemd/D-Bus machine
// id through HMAC-SHA256 keyed with an application key, so the raw machine id
// never leaves the machine and other applications cannot correlate with ours.
// The first 16 bytes of the digest become a version-4 UUID, written upper-case
// as 8-4-4-4-12.
//
// When no source file holds a valid id, a random UUID is made once and kept
// in `fallbackFile`, and reused from there on.
//
// The application key is an identifier, not a secret: anyone may know it, it
// only makes the derived id specific to this application. Changing it changes
// the id of every machine.
class LinuxMachineIdentity : public MachineIdentity {
public:
    // Empty `sources`: /etc/machine-id, then /var/lib/dbus/machine-id.
    // Empty `fallbackFile`: Paths::preferences() + "/machine-uuid".
    explicit LinuxMachineIdentity(QStringList sources = {}, QString fallbackFile = {},
                                  QByteArray appKey = defaultAppKey());

    std::optional<QString> platformUUID() override;

    static QByteArray defaultAppKey();
    static QStringList defaultSources();
    // The derivation itself: a raw machine id (32 hex digits) to the UUID text.
    static QString derive(const QByteArray &machineId, const QByteArray &appKey);

private:
    std::optional<QByteArray> readMachineId() const;
    QString storedOrNewRandom() const;

    const QStringList m_sources;
    const QString m_fallbackFile;
    const QByteArray m_appKey;
    QMutex m_mutex;
    std::optional<QString> m_cached;
};
