#include "pipeline/TakeCapture.h"

#include "audio/AudioQualityPresets.h"
#include "audio/InputTap.h"
#include "audio/RecordingTail.h"
#include "audio/SpeechOnlyLevel.h"
#include "audio/TakeFileWriter.h"

#include "platform/UserDefaults.h"

AudioTakeCapture::AudioTakeCapture(AudioInput &input, const UserDefaults &settings, const Clock &clock)
    : m_input(input), m_settings(settings), m_tail(std::make_unique<RecordingTail>()),
      m_speech(std::make_unique<SpeechOnlyLevel>(settings)),
      m_tap(std::make_unique<InputTap>(*m_tail, *m_speech, clock))
{
    QObject::connect(m_tap.get(), &InputTap::tailFinished, m_tap.get(), [this](const QString &reason) {
        if (onTailFinished)
            onTailFinished(reason);
    });
    QObject::connect(m_tap.get(), &InputTap::micUnavailable, m_tap.get(),
                     [this] { m_micFailure = MicFailure::unavailable; });
    QObject::connect(m_tap.get(), &InputTap::micInaccessible, m_tap.get(),
                     [this] { m_micFailure = MicFailure::inaccessible; });
    QObject::connect(m_tap.get(), &InputTap::engineStartFailed, m_tap.get(),
                     [this](const QString &description) { m_engineStartError = description; });
    QObject::connect(m_tap.get(), &InputTap::inputLevel, m_tap.get(), [this](float level) {
        if (onLevel)
            onLevel(level);
    });
}

AudioTakeCapture::~AudioTakeCapture()
{
    release();
}

QString AudioTakeCapture::start(const QString &takePath, std::function<void(const AudioBuffer &)> socketAudio)
{
    m_micFailure = MicFailure::none;
    m_engineStartError.clear();
    m_fileFailure.reset();
    const AudioFormat format = m_input.currentFormat();
    if (!format.isValid()) {
        m_micFailure = MicFailure::unavailable;
        return QStringLiteral("Invalid hardware audio format");
    }
    QString error;
    QString told;
    std::shared_ptr<TakeFileWriter> writer = TakeFileWriter::open(
        takePath, audioquality::takeFileFormat(audioquality::current(m_settings), format), &error, &told);
    if (!writer) {
        m_fileFailure = told.isEmpty() ? QStringLiteral("The recording could not be saved.") : told;
        // Without a file the audio still reaches whoever streams it.
        if (!socketAudio)
            return error.isEmpty() ? QStringLiteral("The take file could not be created") : error;
    }
    m_tail->reset();
    m_tap->setTakeFile(writer);
    m_tap->setSocketAudio(std::move(socketAudio));
    switch (m_tap->install(m_input, format)) {
    case InputTap::InstallResult::started:
    case InputTap::InstallResult::startedOnBuiltIn:
        m_tapInstalled = true;
        return {};
    case InputTap::InstallResult::engineStartFailed:
        m_tapInstalled = true;
        release();
        return m_engineStartError.isEmpty() ? QStringLiteral("The microphone could not be started")
                                            : m_engineStartError;
    case InputTap::InstallResult::micUnavailable:
        release();
        return QStringLiteral("Invalid hardware audio format");
    case InputTap::InstallResult::micInaccessible:
        release();
        return QStringLiteral("The microphone is not accessible");
    }
    return {};
}

void AudioTakeCapture::release()
{
    if (m_input.isRunning())
        m_input.stop();
    if (m_tapInstalled) {
        m_input.removeTap();
        m_tapInstalled = false;
    }
    if (auto writer = m_tap->takeFile()) {
        m_fileFailure = writer->failure();
        writer->close();
        m_tap->setTakeFile(nullptr);
    }
    m_tap->setSocketAudio({});
}

std::optional<QString> AudioTakeCapture::takeFileFailure() const
{
    if (const auto writer = m_tap->takeFile())
        return writer->failure();
    return m_fileFailure;
}

double AudioTakeCapture::capturedSeconds() const
{
    return m_tap->capturedSeconds();
}

bool AudioTakeCapture::isRunning() const
{
    return m_input.isRunning();
}

double AudioTakeCapture::secondsBeforeRelease() const
{
    return m_tail->secondsBeforeRelease();
}

void AudioTakeCapture::beginTail(std::optional<double> keyReleasedAt, double now)
{
    m_tail->beginTail(keyReleasedAt, now);
}

std::optional<double> AudioTakeCapture::tailStartedAt() const
{
    return m_tail->startedAt();
}

std::optional<QString> AudioTakeCapture::moveOffBluetooth()
{
    if (!m_input.isDefaultInputBluetooth())
        return std::nullopt;
    const auto builtIn = m_input.builtInMicrophoneID();
    if (!builtIn)
        return std::nullopt;
    const std::optional<QString> original = m_input.preferredDevice();
    m_input.setPreferredDevice(*builtIn);
    return original.value_or(QString());
}

void AudioTakeCapture::restoreInputDevice(const QString &deviceId)
{
    // A Bluetooth headset keeps its high-quality playback: it is not made the
    // input again.
    for (const auto &device : m_input.devices())
        if (device.id == deviceId && device.bluetooth)
            return;
    m_input.setPreferredDevice(deviceId.isEmpty() ? std::nullopt : std::optional<QString>(deviceId));
}
