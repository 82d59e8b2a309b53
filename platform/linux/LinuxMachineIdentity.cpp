#include "platform/linux/LinuxMachineIdentity.h"

#include "platform/SaveFile.h"
#include "platform/PlatformLogging.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace {

QString upperUuid(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

bool isMachineId(const QByteArray &id)
{
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
    return re.match(QString::fromLatin1(id)).hasMatch() && id != QByteArray(32, '0');
}

} // namespace

LinuxMachineIdentity::LinuxMachineIdentity(QStringList sources, QString fallbackFile, QByteArray appKey)
    : m_sources(sources.isEmpty() ? defaultSources() : std::move(sources)),
      m_fallbackFile(fallbackFile.isEmpty() ? Paths::preferences() + QStringLiteral("/machine-uuid")
                                            : std::move(fallbackFile)),
      m_appKey(std::move(appKey))
{}

QByteArray LinuxMachineIdentity::defaultAppKey()
{
    return QByteArrayLiteral("Vantorix platform UUID v1");
}

QStringList LinuxMachineIdentity::defaultSources()
{
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString LinuxMachineIdentity::derive(const QByteArray &machineId, const QByteArray &appKey)
{
    QByteArray digest = QMessageAuthenticationCode::hash(machineId, appKey, QCryptographicHash::Sha256).left(16);
    digest[6] = char((digest[6] & 0x0f) | 0x40); // version 4
    digest[8] = char((digest[8] & 0x3f) | 0x80); // RFC 4122 variant
    return upperUuid(QUuid::fromRfc4122(digest));
}

std::optional<QString> LinuxMachineIdentity::platformUUID()
{
    QMutexLocker lock(&m_mutex);
    if (!m_cached) {
        if (const auto id = readMachineId())
            m_cached = derive(*id, m_appKey);
        else
            m_cached = storedOrNewRandom();
    }
    return m_cached;
}

std::optional<QByteArray> LinuxMachineIdentity::readMachineId() const
{
    for (const QString &path : m_sources) {
        const std::optional<QByteArray> head = regularfile::readHead(path, 64).bytes;
        if (!head)
            continue;
        const QByteArray id = head->trimmed().toLower();
        if (isMachineId(id))
            return id;
    }
    return std::nullopt;
}

QString LinuxMachineIdentity::storedOrNewRandom() const
{
    if (const std::optional<QByteArray> existing = regularfile::readHead(m_fallbackFile, 64).bytes) {
        const QUuid stored = QUuid::fromString(QString::fromLatin1(existing->trimmed()));
        if (!stored.isNull())
            return upperUuid(stored);
    }
    const QString fresh = upperUuid(QUuid::createUuid());
    QDir().mkpath(QFileInfo(m_fallbackFile).absolutePath());
    QSaveFile out(m_fallbackFile);
    if (out.open(QIODevice::WriteOnly)) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!savefile::commitWhole(out, fresh.toLatin1() + '\n'))
            qCWarning(lcPlatform, "[LinuxMachineIdentity] could not keep the generated machine UUID");
    }
    // Kept in memory for this instance even when it could not be stored.
    return fresh;
}
