#include "platform/audio/linux/LinuxAudioInput.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <cstring>

// Runs on the input's thread: owns the QAudioSource and cuts its bytes into
// float buffers of the tap's size.
class LinuxAudioCapture : public QObject {
public:
    QString open(const QAudioDevice &device, const AudioFormat &format, int framesPerBuffer, AudioInput::TapHandler tap)
    {
        close();
        QAudioFormat qf;
        qf.setSampleRate(int(format.sampleRate));
        qf.setChannelCount(format.channelCount);
        qf.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(qf))
            qf.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(qf))
            return QStringLiteral("format %1 Hz, %2 ch not supported").arg(format.sampleRate).arg(format.channelCount);
        m_qformat = qf;
        m_tap = std::move(tap);
        m_buffer.format = format;
        m_buffer.samples.clear();
        m_buffer.samples.reserve(size_t(framesPerBuffer) * size_t(format.channelCount));
        m_framesPerBuffer = framesPerBuffer;
        m_source = std::make_unique<QAudioSource>(device, qf);
        m_source->setBufferSize(qf.bytesForFrames(framesPerBuffer));
        m_io = m_source->start();
        if (!m_io) {
            const auto error = m_source->error();
            m_source.reset();
            return error == QAudio::OpenError ? QStringLiteral("The input device could not be opened")
                                              : QStringLiteral("The input device could not be started");
        }
        QObject::connect(m_io, &QIODevice::readyRead, this, [this] { drain(); });
        return {};
    }

    void close()
    {
        if (m_source) {
            m_source->stop();
            m_source.reset();
        }
        m_io = nullptr;
    }

    bool running() const { return m_source != nullptr; }

private:
    void drain()
    {
        if (!m_io)
            return;
        const QByteArray bytes = m_io->readAll();
        const int channels = m_qformat.channelCount();
        const bool isFloat = m_qformat.sampleFormat() == QAudioFormat::Float;
        const int sampleBytes = isFloat ? 4 : 2;
        const qsizetype count = bytes.size() / sampleBytes;
        const size_t target = size_t(m_framesPerBuffer) * size_t(channels);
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

    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_io = nullptr;
    QAudioFormat m_qformat;
    AudioInput::TapHandler m_tap;
    AudioBuffer m_buffer;
    int m_framesPerBuffer = 4096;
};

LinuxAudioInput::LinuxAudioInput(QObject *parent) : AudioInput(parent)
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

AudioInputDevice LinuxAudioInput::describe(const QAudioDevice &device)
{
    AudioInputDevice d;
    d.id = QString::fromUtf8(device.id());
    d.description = device.description();
    d.bluetooth = d.id.contains(QLatin1String("bluez"), Qt::CaseInsensitive);
    d.builtIn = !d.bluetooth && d.id.startsWith(QLatin1String("alsa_input.pci"));
    return d;
}

QList<AudioInputDevice> LinuxAudioInput::devices() const
{
    QList<AudioInputDevice> list;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        list.append(describe(d));
    return list;
}

std::optional<AudioInputDevice> LinuxAudioInput::defaultDevice() const
{
    const QAudioDevice d = QMediaDevices::defaultAudioInput();
    if (d.isNull())
        return std::nullopt;
    return describe(d);
}

QAudioDevice LinuxAudioInput::chosenDevice() const
{
    if (const std::optional<QString> preferred = preferredDevice()) {
        for (const QAudioDevice &d : QMediaDevices::audioInputs())
            if (QString::fromUtf8(d.id()) == *preferred)
                return d;
        return {};
    }
    return QMediaDevices::defaultAudioInput();
}

AudioFormat LinuxAudioInput::currentFormat() const
{
    const QAudioDevice d = chosenDevice();
    if (d.isNull())
        return {};
    const QAudioFormat f = d.preferredFormat();
    return {double(f.sampleRate()), f.channelCount()};
}

QString LinuxAudioInput::installTap(const std::optional<AudioFormat> &format, int framesPerBuffer, TapHandler handler)
{
    const QAudioDevice d = chosenDevice();
    if (d.isNull())
        return QStringLiteral("no input device");
    if (format) {
        if (!format->isValid())
            return QStringLiteral("invalid format");
        QAudioFormat qf;
        qf.setSampleRate(int(format->sampleRate));
        qf.setChannelCount(format->channelCount);
        qf.setSampleFormat(QAudioFormat::Float);
        const bool floatOk = d.isFormatSupported(qf);
        qf.setSampleFormat(QAudioFormat::Int16);
        if (!floatOk && !d.isFormatSupported(qf))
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
    if (!m_tap)
        return QStringLiteral("no tap installed");
    const QAudioDevice d = chosenDevice();
    if (d.isNull())
        return QStringLiteral("no input device");
    const AudioFormat format = m_tapFormat.value_or(currentFormat());
    QString error;
    // Opening takes a few milliseconds and fails at once without a device.
    QMetaObject::invokeMethod(
        m_capture, [&] { error = m_capture->open(d, format, m_framesPerBuffer, m_tap); }, Qt::BlockingQueuedConnection);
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
