#include "audio/MicrophoneWarmup.h"

#include "foundation/FileLog.h"

#include "platform/linux/SndfileLibrary.h"
#include "platform/linux/SpeexdspLibrary.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

namespace microphone {

MicrophoneAuthorization currentAuthorization()
{
    return MicrophoneAuthorization::authorized;
}

QString statusMessage(MicrophoneAuthorization status)
{
    switch (status) {
    case MicrophoneAuthorization::notDetermined:
        return QStringLiteral("Microphone permission required. Please complete onboarding.");
    case MicrophoneAuthorization::restricted:
        return QStringLiteral("Microphone access restricted");
    case MicrophoneAuthorization::denied:
        return QStringLiteral("Microphone permission denied. Enable in Settings.");
    case MicrophoneAuthorization::authorized:
        return QStringLiteral("Ready to record");
    case MicrophoneAuthorization::unknown:
        break;
    }
    return QStringLiteral("Unknown permission status");
}

} // namespace microphone

bool MicrophoneWarmup::prewarm(AudioInput &input, MicrophoneAuthorization authorization, bool isRecording)
{
    if (m_prewarmed)
        return false;
    if (authorization != MicrophoneAuthorization::authorized) {
        verboseLog(QStringLiteral("[MicrophoneWarmup] Skipping engine prewarm — mic permission not granted yet"));
        return false;
    }
    if (isRecording)
        return false;
    if (input.isDefaultInputBluetooth()) {
        verboseLog(QStringLiteral("[MicrophoneWarmup] Skipping engine prewarm — BT is default input"));
        return false;
    }
    verboseLog(QStringLiteral("[MicrophoneWarmup] Prewarming the audio input (Qt Multimedia)"));
    (void)input.currentFormat(); // loads the device list and format; opens nothing
    m_prewarmed = true;
    verboseLog(QStringLiteral("[MicrophoneWarmup] ✅ Audio input prewarmed (mic still OFF, no source held)"));
    if (!m_enginesRequested && QCoreApplication::instance()) {
        m_enginesRequested = true;
        // After the launch has settled, off the main thread: the module's
        // loading holds the dynamic loader's lock that the launch's own
        // plug-ins wait for.
        // The take file's libraries too (libsndfile with its codecs, the
        // resampler): opened at the first take otherwise, on the GUI thread
        // between the key and the recording.
        QTimer::singleShot(kEnginesDelayMs, QCoreApplication::instance(), [engines = m_engines]() mutable {
            engines.preload();
            QThreadPool::globalInstance()->start([] {
                (void)sndfilelibrary::functions();
                (void)speexdsplibrary::functions();
            });
        });
    }
    return true;
}
