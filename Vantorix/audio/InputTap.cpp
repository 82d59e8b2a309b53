#include "audio/InputTap.h"
#include "audio/AudioLogging.h"

#include "platform/Clock.h"
#include "foundation/FileLog.h"

#include <QMetaObject>
#include <QPointer>
#include <QtGlobal>
#include <cmath>

namespace {

QString hz(double rate)
{
    return QString::number(rate, 'f', 0);
}

} // namespace

InputTap::InputTap(RecordingTail &tail, SpeechOnlyLevel &speechLevel, const Clock &clock, QObject *parent)
    : QObject(parent), m_tail(tail), m_speechLevel(speechLevel)
{
    m_uptime = [&clock] { return double(clock.monotonicMs()) / 1000.0; };
}

QString InputTap::formatText(const std::optional<AudioFormat> &format, bool installed)
{
    if (!format)
        return installed ? QStringLiteral("nil (auto)") : QStringLiteral("nil");
    const double r = format->sampleRate;
    const QString number = r == std::floor(r) ? QString::number(r, 'f', 1) : QString::number(r, 'g', 17);
    return number + QStringLiteral(" Hz");
}

QString InputTap::tryInstall(AudioInput &input, const std::optional<AudioFormat> &format)
{
    QPointer<InputTap> self(this);
    const QString error = input.installTap(format, kBufferFrames, [self](const AudioBuffer &b) {
        // The tap may outlive this object: a gone tap handler does nothing.
        if (InputTap *tap = self.data())
            tap->handleTapBuffer(b);
    });
    if (!error.isEmpty()) // logged whatever the verbose switch says
        qCWarning(lcAudio).noquote() << "[InputTap] installTap:" << error;
    return error;
}

InputTap::InstallResult InputTap::install(AudioInput &input, const std::optional<AudioFormat> &tapFormat)
{
    m_tapCallbackCount = 0;
    m_capturedMicros = 0;
    m_tail.reset();

    const AudioFormat live = input.currentFormat();
    verboseLog(QStringLiteral("[BT-DEBUG] installTap: tapFormat=%1 Hz, liveHW=%2 Hz %3 ch")
                   .arg(hz(tapFormat ? tapFormat->sampleRate : 0), hz(live.sampleRate))
                   .arg(live.channelCount));
    if (!(live.sampleRate > 0) || live.channelCount == 0) {
        verboseLog(QStringLiteral("[InputTap] Mic format invalid at tap time, aborting"));
        Q_EMIT micUnavailable();
        Q_EMIT stopSocketTake();
        return InstallResult::micUnavailable;
    }

    input.removeTap();
    m_levelMeter.reset();
    m_speechLevel.beginTake();

    const std::optional<AudioFormat> attempts[] = {live, std::nullopt};
    for (const auto &format : attempts) {
        const QString error = tryInstall(input, format);
        if (!error.isEmpty()) {
            verboseLog(QStringLiteral("[InputTap] installTap failed with format %1: %2")
                           .arg(formatText(format, false), error));
            input.removeTap();
            continue;
        }
        verboseLog(QStringLiteral("[InputTap] Tap installed with format: %1").arg(formatText(format, true)));
        verboseLog(QStringLiteral("[InputTap] Audio tap installed"));
        const QString startError = input.start();
        if (startError.isEmpty()) {
            verboseLog(QStringLiteral("[InputTap] ✅ Audio engine started"));
            return InstallResult::started;
        }
        verboseLog(QStringLiteral("[InputTap] ❌ Engine start failed: %1").arg(startError));
        Q_EMIT engineStartFailed(startError);
        return InstallResult::engineStartFailed;
    }

    verboseLog(QStringLiteral("[InputTap] Tap failed on current device, trying built-in mic fallback"));
    const auto builtIn = input.builtInMicrophoneID();
    if (builtIn) {
        verboseLog(QStringLiteral("[InputTap] Found built-in mic: deviceID=%1").arg(*builtIn));
        // Our own stream moves to the built-in microphone; the system's default
        // input stays as it is, so nothing needs time to settle.
        input.stop();
        input.removeTap();
        input.setPreferredDevice(*builtIn);
        const AudioFormat format = input.currentFormat();
        verboseLog(QStringLiteral("[InputTap] Built-in mic format: %1 Hz, %2 ch")
                       .arg(hz(format.sampleRate))
                       .arg(format.channelCount));
        const QString error = tryInstall(input, format.sampleRate > 0 ? std::optional(format) : std::nullopt);
        if (!error.isEmpty()) {
            verboseLog(QStringLiteral("[InputTap] installTap on built-in mic also failed: %1").arg(error));
        } else {
            verboseLog(QStringLiteral("[InputTap] Tap installed on built-in mic"));
            const QString startError = input.start();
            if (startError.isEmpty()) {
                verboseLog(QStringLiteral("[InputTap] Engine started on built-in mic"));
                return InstallResult::startedOnBuiltIn;
            }
            verboseLog(QStringLiteral("[InputTap] Engine start failed on built-in mic: %1").arg(startError));
        }
    } else {
        verboseLog(QStringLiteral("[InputTap] No built-in mic found"));
    }
    verboseLog(QStringLiteral("[InputTap] All installTap attempts failed (including built-in mic)"));
    Q_EMIT micInaccessible();
    Q_EMIT stopSocketTake();
    return InstallResult::micInaccessible;
}

float InputTap::strideRms(const AudioBuffer &buffer)
{
    const int frames = buffer.frameCount();
    if (frames <= 0)
        return 0;
    const int stride = frames < 100 ? 1 : frames / 100;
    double sum = 0;
    for (int i = 0; i < frames; i += stride) {
        const double s = buffer.at(i, 0);
        sum += s * s;
    }
    return float(std::sqrt(sum / double(frames / stride)));
}

void InputTap::handleTapBuffer(const AudioBuffer &buffer)
{
    const qint64 count = ++m_tapCallbackCount;
    const int frames = buffer.frameCount();
    if (count < 4 || count % 50 == 0)
        verboseLog(QStringLiteral("[BT-DEBUG] tap callback #%1: frameLength=%2, channels=%3, sampleRate=%4")
                       .arg(count)
                       .arg(frames)
                       .arg(buffer.format.channelCount)
                       .arg(hz(buffer.format.sampleRate)));

    if (frames > 0 && buffer.format.sampleRate > 0)
        m_capturedMicros += qint64(std::llround(double(frames) * 1e6 / buffer.format.sampleRate));
    if (const auto file = m_takeFile) {
        QString error;
        if (!file->write(buffer, &error))
            verboseLog(QStringLiteral("[InputTap] Error writing to file: %1").arg(error));
    }

    if (m_socketAudio)
        m_socketAudio(buffer);

    if (frames <= 0 || buffer.format.channelCount <= 0)
        return;

    std::vector<float> firstCopy;
    const float *first = buffer.samples.data();
    if (buffer.format.channelCount > 1) {
        firstCopy = buffer.firstChannel();
        first = firstCopy.data();
    }
    const auto verdict = m_tail.process(first, frames, buffer.format.sampleRate, m_uptime());
    if (verdict != RecordingTail::Verdict::keepListening) {
        const QString reason = verdict == RecordingTail::Verdict::quiet ? QStringLiteral("quiet")
                                                                        : QStringLiteral("ceiling");
        QMetaObject::invokeMethod(
            this, [this, reason] { Q_EMIT tailFinished(reason); }, Qt::QueuedConnection);
    }

    const float rms = strideRms(buffer);
    float level;
    if (const auto speech = m_speechLevel.process(buffer))
        level = *speech;
    else
        level = m_levelMeter.update(rms, frames / std::max(1.0, buffer.format.sampleRate));
    QMetaObject::invokeMethod(
        this, [this, level] { Q_EMIT inputLevel(level); }, Qt::QueuedConnection);
}

#include "moc_InputTap.cpp"
