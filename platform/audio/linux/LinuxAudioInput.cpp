#include "platform/audio/linux/LinuxAudioInput.h"

#include <QMetaObject>
#include <cstring>

// Runs on the input's thread: owns the module's capture stream and cuts its
// bytes into float buffers of the tap's size.
class LinuxAudioCapture : public QObject {
public:
    QString open(SoundBackend &backend, const QByteArray &deviceId, const AudioFormat &format, int framesPerBuffer,
                 AudioInput::TapHandler tap)
    {
        close();
        if (!m_stream)
            m_stream = backend.makeCapture();
        m_tap = std::move(tap);
        m_buffer.format = format;
        m_buffer.samples.clear();
        m_buffer.samples.reserve(size_t(framesPerBuffer) * size_t(format.channelCount));
        m_framesPerBuffer = framesPerBuffer;
        m_channels = format.channelCount;
        return m_stream->open(deviceId, {int(format.sampleRate), format.channelCount}, framesPerBuffer,
                              [this](const QByteArray &bytes) { drain(bytes); });
    }

    void close()
    {
        if (m_stream)
            m_stream->close();
    }

    bool running() const { return m_stream && m_stream->isOpen(); }

    // The stream goes with the thread's end, on the thread that made it.
    ~LinuxAudioCapture() override { m_stream.reset(); }

private:
    void drain(const QByteArray &bytes)
    {
        const bool isFloat = m_stream->isFloat();
        const int sampleBytes = isFloat ? 4 : 2;
        const qsizetype count = bytes.size() / sampleBytes;
        const size_t target = size_t(m_framesPerBuffer) * size_t(m_channels);
        for (qsizetype i = 0; i < count; ++i) {
            float v;
            if (isFloat) {
                std::memcpy(&v, bytes.constData() + i * 4, 4);
            } else {
                int16_t s;
                std::memcpy(&s, bytes.constData() + i * 2, 2);
                v = float(s) / 32768.0f;
            }
            m_buffer.samples.push_back(v);
            if (m_buffer.samples.size() >= target) {
                m_tap(m_buffer);
                m_buffer.samples.clear();
            }
        }
    }

    std::unique_ptr<SoundCapture> m_stream;
    AudioInput::TapHandler m_tap;
    AudioBuffer m_buffer;
    int m_framesPerBuffer = 4096;
    int m_channels = 1;
};

LinuxAudioInput::LinuxAudioInput(QObject *parent) : LinuxAudioInput(SoundModule(), parent) {}

LinuxAudioInput::LinuxAudioInput(SoundModule module, QObject *parent) : AudioInput(parent), m_module(std::move(module))
{
    m_thread.setObjectName(QStringLiteral("AudioInput"));
    m_capture = new LinuxAudioCapture;
    m_capture->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_capture, &QObject::deleteLater);
    m_thread.start();
}

LinuxAudioInput::~LinuxAudioInput()
{
    stop();
    m_thread.quit();
    m_thread.wait();
}

AudioInputDevice LinuxAudioInput::describe(const SoundDevice &device)
{
    AudioInputDevice d;
    d.id = QString::fromUtf8(device.id);
    d.description = device.description;
    d.bluetooth = d.id.contains(QLatin1String("bluez"), Qt::CaseInsensitive);
    d.builtIn = !d.bluetooth && d.id.startsWith(QLatin1String("alsa_input.pci"));
    return d;
}

QString LinuxAudioInput::moduleError() const
{
    return QStringLiteral("Recording could not start: %1").arg(m_module.error());
}

void LinuxAudioInput::whenReady(QObject *context, std::function<void()> ready)
{
    if (m_module.isLoaded()) {
        ready();
        return;
    }
    m_module.preload(context, std::move(ready));
}

QList<AudioInputDevice> LinuxAudioInput::devices() const
{
    QList<AudioInputDevice> list;
    if (SoundBackend *backend = m_module.backend())
        for (const SoundDevice &d : backend->inputs())
            list.append(describe(d));
    return list;
}

std::optional<AudioInputDevice> LinuxAudioInput::defaultDevice() const
{
    SoundBackend *backend = m_module.backend();
    if (!backend)
        return std::nullopt;
    const std::optional<SoundDevice> d = backend->defaultInput();
    if (!d)
        return std::nullopt;
    return describe(*d);
}

std::optional<QByteArray> LinuxAudioInput::chosenDevice(SoundBackend &backend) const
{
    if (const std::optional<QString> preferred = preferredDevice()) {
        const QByteArray id = preferred->toUtf8();
        for (const SoundDevice &d : backend.inputs())
            if (d.id == id)
                return id;
        return std::nullopt;
    }
    if (!backend.defaultInput())
        return std::nullopt;
    return QByteArray();
}

AudioFormat LinuxAudioInput::currentFormat() const
{
    SoundBackend *backend = m_module.backend();
    if (!backend)
        return {};
    const std::optional<QByteArray> d = chosenDevice(*backend);
    if (!d)
        return {};
    const SoundFormat f = backend->preferredInputFormat(*d);
    return {double(f.sampleRate), f.channelCount};
}

QString LinuxAudioInput::installTap(const std::optional<AudioFormat> &format, int framesPerBuffer, TapHandler handler)
{
    SoundBackend *backend = m_module.backend();
    if (!backend)
        return moduleError();
    const std::optional<QByteArray> d = chosenDevice(*backend);
    if (!d)
        return QStringLiteral("no input device");
    if (format) {
        if (!format->isValid())
            return QStringLiteral("invalid format");
        const SoundFormat wanted{int(format->sampleRate), format->channelCount};
        if (!backend->inputSupports(*d, wanted, true) && !backend->inputSupports(*d, wanted, false))
            return QStringLiteral("format %1 Hz, %2 ch not supported by the device")
                .arg(format->sampleRate)
                .arg(format->channelCount);
    }
    m_tapFormat = format;
    m_framesPerBuffer = framesPerBuffer > 0 ? framesPerBuffer : 4096;
    m_tap = std::move(handler);
    return {};
}

void LinuxAudioInput::removeTap()
{
    stop();
    m_tap = nullptr;
}

QString LinuxAudioInput::start()
{
    SoundBackend *backend = m_module.backend();
    if (!backend)
        return moduleError();
    if (!m_tap)
        return QStringLiteral("no tap installed");
    const std::optional<QByteArray> d = chosenDevice(*backend);
    if (!d)
        return QStringLiteral("no input device");
    const AudioFormat format = m_tapFormat.value_or(currentFormat());
    QString error;
    // Opening takes a few milliseconds and fails at once without a device.
    QMetaObject::invokeMethod(
        m_capture, [&] { error = m_capture->open(*backend, *d, format, m_framesPerBuffer, m_tap); },
        Qt::BlockingQueuedConnection);
    return error;
}

void LinuxAudioInput::stop()
{
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_capture, [this] { m_capture->close(); }, Qt::BlockingQueuedConnection);
}

bool LinuxAudioInput::isRunning() const
{
    bool running = false;
    QMetaObject::invokeMethod(
        m_capture, [&] { running = m_capture->running(); }, Qt::BlockingQueuedConnection);
    return running;
}

namespace audioinput {
std::unique_ptr<AudioInput> makeLinuxAudioInput()
{
    return std::make_unique<LinuxAudioInput>();
}
} // namespace audioinput

#include "moc_LinuxAudioInput.cpp"
