#include "audio/DictationSounds.h"

#include "audio/AudioSettings.h"

#include "platform/UserDefaults.h"
#include "foundation/FileLog.h"

#include <QFileInfo>

static void initCueResources()
{
    Q_INIT_RESOURCE(dictation_sounds);
}

QUrl DictationSounds::startCueUrl()
{
    return QUrl(QStringLiteral("qrc:/sounds/dictation_start.wav"));
}

QUrl DictationSounds::stopCueUrl()
{
    return QUrl(QStringLiteral("qrc:/sounds/dictation_stop.wav"));
}

QUrl DictationSounds::approvalAlertUrl()
{
    return QUrl(QStringLiteral("qrc:/sounds/approval_glass.wav"));
}

bool DictationSounds::soundServerAvailable()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

DictationSounds::DictationSounds(QObject *parent) : DictationSounds(SoundModule(), parent) {}

DictationSounds::DictationSounds(SoundModule sound, QObject *parent) : QObject(parent), m_sound(std::move(sound))
{
    initCueResources();
}

DictationSounds::~DictationSounds() = default;

void DictationSounds::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    if (!soundServerAvailable()) {
        verboseLog(QStringLiteral("[DictationSounds] no sound server: the cues are silent"));
        return;
    }
    SoundBackend *backend = m_sound.backend();
    if (!backend) {
        verboseLog(QStringLiteral("[DictationSounds] the cues are silent: %1").arg(m_sound.error()));
        return;
    }
    m_start = backend->makeCue(startCueUrl(), float(kVolume));
    m_stop = backend->makeCue(stopCueUrl(), float(kVolume));
    m_alert = backend->makeCue(approvalAlertUrl(), float(kVolume));
    verboseLog(QStringLiteral("[DictationSounds] using %1 sounds").arg(m_source));
}

bool DictationSounds::isEnabled(const UserDefaults &settings)
{
    const QVariant v = settings.object(audiosettings::kDictationSoundsEnabled.name);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return audiosettings::kDictationSoundsEnabled.fallback;
}

void DictationSounds::play(SoundCue *player)
{
    if (!player || player->hasFailed())
        return;
    player->play(float(kVolume)); // from the beginning
}

void DictationSounds::playStart()
{
    prepare();
    play(m_start.get());
    Q_EMIT startCuePlayed();
}

void DictationSounds::playStop()
{
    prepare();
    play(m_stop.get());
    Q_EMIT stopCuePlayed();
}

void DictationSounds::playApprovalAlert()
{
    prepare();
    play(m_alert.get());
    Q_EMIT approvalAlertPlayed();
}

#include "moc_DictationSounds.cpp"
