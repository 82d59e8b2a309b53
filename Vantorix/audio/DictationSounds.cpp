#include "audio/DictationSounds.h"

#include "audio/AudioSettings.h"

#include "platform/UserDefaults.h"
#include "foundation/FileLog.h"

#include <QFileInfo>
#include <QSoundEffect>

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

DictationSounds::DictationSounds(QObject *parent) : QObject(parent)
{
    initCueResources();
    if (!soundServerAvailable()) {
        verboseLog(QStringLiteral("[DictationSounds] no sound server: the cues are silent"));
        return;
    }
    m_start = new QSoundEffect(this);
    m_start->setSource(startCueUrl());
    m_stop = new QSoundEffect(this);
    m_stop->setSource(stopCueUrl());
    m_alert = new QSoundEffect(this);
    m_alert->setSource(approvalAlertUrl());
    for (QSoundEffect *p : {m_start, m_stop, m_alert})
        p->setVolume(float(kVolume));
    verboseLog(QStringLiteral("[DictationSounds] using %1 sounds").arg(m_source));
}

DictationSounds::~DictationSounds() = default;

bool DictationSounds::isEnabled(const UserDefaults &settings)
{
    const QVariant v = settings.object(audiosettings::kDictationSoundsEnabled.name);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return audiosettings::kDictationSoundsEnabled.fallback;
}

void DictationSounds::play(QSoundEffect *player)
{
    if (!player || player->status() == QSoundEffect::Error)
        return;
    player->stop(); // from the beginning
    player->setVolume(float(kVolume));
    player->play();
}

void DictationSounds::playStart()
{
    play(m_start);
    Q_EMIT startCuePlayed();
}

void DictationSounds::playStop()
{
    play(m_stop);
    Q_EMIT stopCuePlayed();
}

void DictationSounds::playApprovalAlert()
{
    play(m_alert);
    Q_EMIT approvalAlertPlayed();
}

#include "moc_DictationSounds.cpp"
