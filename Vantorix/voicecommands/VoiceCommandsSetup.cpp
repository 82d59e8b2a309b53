#include "voicecommands/VoiceCommandsSetup.h"

#include "voicecommands/core/TallyformKey.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "insertion/AppSettings.h"
#include "voicecommands/OrvelBrowserBridge.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RouterCatalogues.h"

#include <QDir>
#include <QPointer>

VoiceCommandsSetup::VoiceCommandsSetup(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    connect(&m_s.settings, &AppSettings::orvelRoutingEnabledChanged, this, [this] { Q_EMIT changed(); });
    // The settings store the new folder after they tell of it.
    connect(
        &m_s.settings, &AppSettings::orvelProjectPathChanged, this, [this] { recheck(); }, Qt::QueuedConnection);
}

bool VoiceCommandsSetup::routingOn() const
{
    return m_s.settings.orvelRoutingEnabled();
}

void VoiceCommandsSetup::setRoutingOn(bool on)
{
    m_s.settings.setOrvelRoutingEnabled(on);
}

QString VoiceCommandsSetup::folder() const
{
    return OrvelBrowserBridge::projectPath(m_s.settings.orvelProjectPath(), m_s.home);
}

void VoiceCommandsSetup::setFolder(const QString &path)
{
    QString stored = path.trimmed();
    if (QDir::cleanPath(OrvelBrowserBridge::projectPath(stored, m_s.home))
        == QDir::cleanPath(OrvelBrowserBridge::projectPath(QString(), m_s.home)))
        stored.clear();
    m_s.settings.setOrvelProjectPath(stored);
}

QString VoiceCommandsSetup::keyFile() const
{
    return QDir(folder()).filePath(QStringLiteral(".env"));
}

std::optional<QString> VoiceCommandsSetup::switchWarning() const
{
    if (routingOn() && m_key == KeyState::Missing)
        return QStringLiteral("Can't work yet: there is no Tallyform key (see below).");
    return std::nullopt;
}

QString VoiceCommandsSetup::status() const
{
    if (!routingOn())
        return QStringLiteral("Voice commands are off.");
    switch (m_key) {
    case KeyState::Checking:
        return QStringLiteral("Looking for the Tallyform key…");
    case KeyState::Found:
        return QStringLiteral("Ready: the Tallyform key was found.");
    case KeyState::Missing:
        break;
    }
    return QStringLiteral("No Tallyform key yet, so voice commands can't work. To put the key in this desktop's "
                          "keyring, run in a terminal:\n%1\nand paste the key when it asks (the command is in the "
                          "libsecret-tools package), then press Check Again. Or add the line %2=your key to %3, or "
                          "start Vantorix with %2 set in its environment.")
        .arg(tallyformkey::keyringCommand(), QLatin1String(tallyformkey::kKeyVariable),
             QDir::toNativeSeparators(keyFile()));
}

void VoiceCommandsSetup::recheck()
{
    const quint64 check = ++m_check;
    m_key = KeyState::Checking;
    Q_EMIT changed();
    QPointer<VoiceCommandsSetup> self(this);
    startDetached(
        [](QPointer<VoiceCommandsSetup> self, OrvelIntentRouter *router, quint64 check) -> QCoro::Task<> {
            auto read = router->checkKey();
            const bool found = co_await std::move(read);
            // A later check (another folder) has the last word.
            if (!self || self->m_check != check)
                co_return;
            self->m_key = found ? KeyState::Found : KeyState::Missing;
            verboseLog(QStringLiteral("[VoiceCommandsSetup] Tallyform key: %1 (key file %2)")
                           .arg(found ? QStringLiteral("found") : QStringLiteral("none"), self->keyFile()));
            Q_EMIT self->changed();
        }(self, &m_s.router, check),
        QStringLiteral("[VoiceCommandsSetup] key check"));
}

#include "moc_VoiceCommandsSetup.cpp"
