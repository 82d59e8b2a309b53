#include "audio/SpeechOnlyLevel.h"

#include "audio/AudioSettings.h"
#include "audio/SpeechEngineModule.h"

#include "platform/UserDefaults.h"
#include "foundation/FileLog.h"

SpeechOnlyLevel::SpeechOnlyLevel(const UserDefaults &settings)
    : SpeechOnlyLevel(settings, SpeechEngineModule::defaultModuleFiles())
{}

SpeechOnlyLevel::SpeechOnlyLevel(const UserDefaults &settings, QStringList engineFiles) : m_settings(settings)
{
    SpeechEngineModule engines(std::move(engineFiles));
    m_detector = SpeechDetector::create(0.5f, 0.85f, engines.backends());
    if (!m_detector)
        m_unavailable =
            QStringLiteral("The level bars follow every sound, not only speech: %1")
                .arg(engines.error().isEmpty()
                         ? QStringLiteral("the speech detector's engines could not be set up")
                         : QStringLiteral("the speech detector could not be loaded (%1)").arg(engines.error()));
    if (!m_unavailable.isEmpty())
        verboseLog(QStringLiteral("[SpeechOnlyLevel] %1").arg(m_unavailable));
}

SpeechOnlyLevel::SpeechOnlyLevel(const UserDefaults &settings, const DetectorFactory &makeDetector)
    : m_settings(settings), m_detector(makeDetector ? makeDetector() : nullptr)
{
    if (!m_detector)
        m_unavailable = QStringLiteral("The level bars follow every sound, not only speech: the speech detector's "
                                       "engines could not be set up");
}

void SpeechOnlyLevel::beginTake()
{
    if (m_buffers > 0)
        verboseLog(QStringLiteral("[SpeechOnlyLevel] last take: %1 buffers, speech in %2%, bars up in %3%")
                       .arg(m_buffers)
                       .arg(m_speechBuffers * 100 / m_buffers)
                       .arg(m_barsUpBuffers * 100 / m_buffers));
    m_buffers = m_speechBuffers = m_barsUpBuffers = 0;

    const QVariant setting = m_settings.object(audiosettings::kSpeechOnlyBars.name);
    const bool switchedOff = setting.typeId() == QMetaType::Bool ? !setting.toBool()
                                                                 : !audiosettings::kSpeechOnlyBars.fallback;

    m_meter.reset();
    // A detector whose engines cannot be set up again counts as one that never
    // loaded: the raw meter drives the bar for this take.
    const bool detectorReady = m_detector && m_detector->reset();
    m_active = !switchedOff && detectorReady;
    m_level = 0;
    verboseLog(QStringLiteral("[SpeechOnlyLevel] %1")
                   .arg(m_active          ? QStringLiteral("on")
                            : switchedOff ? QStringLiteral("off (defaults)")
                                          : QStringLiteral("off (models failed to load)")));
}

std::optional<float> SpeechOnlyLevel::process(const AudioBuffer &buffer)
{
    if (!m_active || !m_detector)
        return std::nullopt;
    const auto reading = m_detector->process(buffer.samples.data(), buffer.frameCount(), buffer.format.sampleRate,
                                             buffer.format.channelCount);
    if (!reading)
        return m_level;
    const float m = m_meter.update(reading->cleanRMS, reading->seconds);
    m_level = m * reading->speech;
    ++m_buffers;
    if (reading->speech > 0.5f)
        ++m_speechBuffers;
    if (m_level > 0.2f)
        ++m_barsUpBuffers;
    return m_level;
}
