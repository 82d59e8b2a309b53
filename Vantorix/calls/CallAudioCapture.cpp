#include "calls/CallAudioCapture.h"

#include "calls/CallRecordingFile.h"
#include "calls/CaptureLanes.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include "Voxgauge/MonoResampler.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<CallAudioCapture> CallAudioCapture::make(Parts parts, std::optional<audioprocesses::Target> target,
                                                         QString path, std::function<void(const Status &)> onStatus)
{
    return std::shared_ptr<CallAudioCapture>(
        new CallAudioCapture(std::move(parts), std::move(target), std::move(path), std::move(onStatus)));
}

CallAudioCapture::CallAudioCapture(Parts parts, std::optional<audioprocesses::Target> target, QString path,
                                   std::function<void(const Status &)> onStatus)
    : m_parts(std::move(parts)), m_target(std::move(target)), m_path(std::move(path)), m_onStatus(std::move(onStatus))
{}

CallAudioCapture::~CallAudioCapture() = default;

double CallAudioCapture::uptime() const
{
    return double(m_parts.clock->monotonicMs()) / 1000.0;
}

bool CallAudioCapture::start(QString *error)
{
    auto file = CallRecordingFile::create(m_path, error);
    if (!file)
        return false;
    const double startedAt = uptime();
    std::weak_ptr<CallAudioCapture> weak = weak_from_this();
    m_parts.lanes->dataAndWait([this, &file, startedAt] {
        m_file = std::move(file);
        m_startedAt = m_lastMicrophoneAt = m_lastCallAt = m_microphoneLoudAt = m_callLoudAt = startedAt;
    });
    m_parts.lanes->control([weak] {
        if (auto self = weak.lock())
            self->startSources();
    });
    return true;
}

void CallAudioCapture::startSources()
{
    m_isRunning = true;
    startMicrophone();
    startCallTap(m_parts.audio->processes());
    std::weak_ptr<CallAudioCapture> weak = weak_from_this();
    m_ticking = true;
    m_parts.lanes->startTicks(
        [weak] {
            if (auto self = weak.lock())
                self->flush(false);
        },
        [weak] {
            if (auto self = weak.lock())
                self->checkHealth();
        });
}

CallAudio::DataThread CallAudioCapture::dataLane()
{
    CaptureLanes *lanes = m_parts.lanes;
    return [lanes](std::function<void()> work) { lanes->data(std::move(work)); };
}

CallAudio::Samples CallAudioCapture::samplesInto(bool fromCall, std::shared_ptr<MonoResampler> resampler,
                                                 quint64 generation)
{
    std::weak_ptr<CallAudioCapture> weak = weak_from_this();
    return [weak, fromCall, resampler, generation](const float *samples, int count) {
        auto self = weak.lock();
        if (!self)
            return;
        const auto &current = fromCall ? self->m_callGeneration : self->m_microphoneGeneration;
        if (current.load() != generation)
            return;
        std::vector<float> converted;
        if (resampler->process(samples, count, converted))
            self->receive(converted.data(), int(converted.size()), fromCall);
    };
}

void CallAudioCapture::startMicrophone()
{
    const auto device = m_parts.audio->defaultInput();
    if (!device) {
        verboseLog(QStringLiteral("[CallRecorder] no microphone to record"));
        return;
    }
    auto resampler = std::make_shared<MonoResampler>(device->rate, 1, CallRecordingMixer::kRate, kResamplerQuality);
    if (!resampler->isValid()) {
        verboseLog(QStringLiteral("[CallRecorder] the microphone reports no sample rate"));
        return;
    }
    const quint64 generation = ++m_microphoneGeneration;
    CallAudio::Opened opened = m_parts.audio->openMicrophone(*device, dataLane(),
                                                             samplesInto(false, resampler, generation));
    m_microphoneStartedAt = uptime();
    if (opened.status != 0 || !opened.input) {
        verboseLog(QStringLiteral("[CallRecorder] the microphone could not be opened (%1)").arg(opened.status));
        return;
    }
    m_microphone = std::move(opened.input);
    m_microphoneRate = device->rate;
    m_microphoneDevice = device->id;
    verboseLog(QStringLiteral("[CallRecorder] microphone on, %1 Hz").arg(device->rate, 0, 'f', 0));
}

void CallAudioCapture::startCallTap(const QList<CallAudio::Process> &processes)
{
    QList<quint32> streams;
    QList<qint64> excluded;
    QSet<quint32> tapped;
    if (m_target) {
        const auto mine = audioprocesses::matchingProcesses(processes, m_target, m_parts.parent);
        for (const auto &p : mine)
            for (quint32 s : p.streams)
                tapped.insert(s);
        if (tapped.isEmpty())
            return; // no process of the call yet: tried again at the next check
        streams = tapped.values();
        std::sort(streams.begin(), streams.end());
    } else {
        excluded.append(m_parts.ownPid);
    }
    m_tapped = tapped;
    m_callStartedAt = uptime();
    const double rate = 48000; // what the sound server is asked to deliver
    std::shared_ptr<MonoResampler> resampler;
    const quint64 generation = ++m_callGeneration;
    // The resampler is made for the rate the tap reports once it is open.
    auto holder = std::make_shared<std::shared_ptr<MonoResampler>>();
    std::weak_ptr<CallAudioCapture> weak = weak_from_this();
    CallAudio::Samples samples = [weak, holder, generation](const float *s, int count) {
        auto self = weak.lock();
        if (!self || self->m_callGeneration.load() != generation || !*holder)
            return;
        std::vector<float> converted;
        if ((*holder)->process(s, count, converted))
            self->receive(converted.data(), int(converted.size()), true);
    };
    CallAudio::Opened opened = m_parts.audio->openTap(streams, excluded, m_buildOnDefaultOutput, dataLane(),
                                                      std::move(samples));
    if (opened.status != 0 || !opened.input) {
        verboseLog(QStringLiteral("[CallRecorder] the call's sound could not be tapped (%1)").arg(opened.status));
        return;
    }
    const double tapRate = opened.input->rate() > 0 ? opened.input->rate() : rate;
    resampler = std::make_shared<MonoResampler>(tapRate, 1, CallRecordingMixer::kRate, kResamplerQuality);
    if (!resampler->isValid()) {
        verboseLog(QStringLiteral("[CallRecorder] the tap's sound is in a format this cannot read"));
        return;
    }
    m_parts.lanes->dataAndWait([holder, resampler] { *holder = resampler; });
    m_call = std::move(opened.input);
    m_callRate = tapRate;
    verboseLog(QStringLiteral("[CallRecorder] call sound on: %1 process(es), %2 Hz, %3 channel(s)")
                   .arg(m_target ? audioprocesses::matchingProcesses(processes, m_target, m_parts.parent).size() : 0)
                   .arg(tapRate, 0, 'f', 0)
                   .arg(m_call->channels()));
}

void CallAudioCapture::stopMicrophone()
{
    ++m_microphoneGeneration;
    m_microphone.reset();
}

void CallAudioCapture::stopCallTap()
{
    ++m_callGeneration;
    m_call.reset();
}

void CallAudioCapture::receive(const float *samples, int count, bool fromCall)
{
    if (!m_file || count <= 0)
        return;
    const double now = uptime();
    float peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    if (fromCall) {
        m_lastCallAt = now;
        m_callHeard = m_callHeard || peak > 0;
        if (peak >= kLoudPeak)
            m_callLoudAt = now;
    } else {
        m_lastMicrophoneAt = now;
        if (peak >= kLoudPeak)
            m_microphoneLoudAt = now;
    }
    m_mixer.append(std::vector<float>(samples, samples + count), fromCall);
}

void CallAudioCapture::flush(bool final)
{
    if (!m_file || m_writeFailed)
        return;
    auto due = m_mixer.take(uptime() - m_startedAt, final);
    if (!due)
        return;
    QString error;
    if (!m_file->write(due->first, due->second, &error)) {
        m_writeFailed = true;
        verboseLog(QStringLiteral("[CallRecorder] the recording could not be written: %1").arg(error));
    }
}

void CallAudioCapture::checkHealth()
{
    if (!m_isRunning)
        return;
    const double now = uptime();
    double lastMicrophoneAt = 0;
    double lastCallAt = 0;
    m_parts.lanes->dataAndWait([&] {
        lastMicrophoneAt = m_lastMicrophoneAt;
        lastCallAt = m_lastCallAt;
    });
    // The microphone.
    const auto input = m_parts.audio->defaultInput();
    const bool microphoneWell = m_microphone && input && input->id == m_microphoneDevice
        && m_parts.audio->nominalRate(input->id) == m_microphoneRate && now - lastMicrophoneAt <= kStaleSeconds;
    if (!microphoneWell && now - m_microphoneStartedAt > kStaleSeconds) {
        stopMicrophone();
        startMicrophone();
    }
    const QList<CallAudio::Process> processes = m_parts.audio->processes();
    // The call's tap.
    if (now - m_callStartedAt > kStaleSeconds) {
        if (!m_call) {
            startCallTap(processes);
        } else {
            bool grown = false;
            if (m_target)
                for (const auto &p : audioprocesses::matchingProcesses(processes, m_target, m_parts.parent))
                    for (quint32 s : p.streams)
                        grown = grown || !m_tapped.contains(s);
            const bool silent = now - lastCallAt > kStaleSeconds;
            const double rate = m_parts.audio->tapRate(*m_call);
            if (silent) {
                verboseLog(QStringLiteral("[CallRecorder] no sound is arriving from the tap; building it again"));
                m_buildOnDefaultOutput = !m_buildOnDefaultOutput;
                stopCallTap();
                startCallTap(processes);
            } else if (grown || (rate > 0 && rate != m_callRate)) {
                stopCallTap();
                startCallTap(processes);
            }
        }
    }
    // The status.
    QList<CallAudio::Process> relevant;
    if (m_target) {
        relevant = audioprocesses::matchingProcesses(processes, m_target, m_parts.parent);
    } else {
        for (const auto &p : processes)
            if (p.pid != m_parts.ownPid)
                relevant.append(p);
    }
    Status status;
    m_parts.lanes->dataAndWait([&] { status = makeStatus(now); });
    for (const auto &p : relevant) {
        status.callIsPlaying = status.callIsPlaying || p.runningOutput;
        if (m_target)
            status.callOnMicrophone = status.callOnMicrophone || p.runningInput;
    }
    if (!m_target)
        status.callOnMicrophone = !audioprocesses::applicationsUsingMicrophone(processes, m_parts.ownPid).isEmpty();
    auto onStatus = m_onStatus;
    m_parts.toMain([onStatus, status] { onStatus(status); });
}

CallAudioCapture::Status CallAudioCapture::makeStatus(double now) const
{
    Status s;
    s.seconds = m_file ? double(m_file->framesWritten()) / CallRecordingFile::kRate : 0;
    s.callHeard = m_callHeard;
    s.writeFailed = m_writeFailed;
    s.callQuietFor = now - m_callLoudAt;
    s.microphoneQuietFor = now - m_microphoneLoudAt;
    return s;
}

void CallAudioCapture::stop(std::function<void(double)> done)
{
    auto self = shared_from_this();
    m_parts.lanes->control([self, done = std::move(done)] {
        const double seconds = self->finish();
        self->m_parts.toMain([done, seconds] { done(seconds); });
    });
}

void CallAudioCapture::finishNow(double *seconds)
{
    double out = 0;
    m_parts.lanes->controlAndWait([this, &out] { out = finish(); });
    if (seconds)
        *seconds = out;
}

double CallAudioCapture::finish()
{
    m_isRunning = false;
    if (m_ticking) {
        m_parts.lanes->stopHealthTick();
        m_parts.lanes->stopWriterTick();
        m_ticking = false;
    }
    stopMicrophone();
    stopCallTap();
    double seconds = 0;
    m_parts.lanes->dataAndWait([&] { seconds = endWriting(); });
    return seconds;
}

double CallAudioCapture::endWriting()
{
    flush(true);
    if (!m_file)
        return 0;
    const long long frames = m_file->framesWritten();
    m_file->close();
    m_file.reset();
    return double(frames) / CallRecordingFile::kRate;
}
