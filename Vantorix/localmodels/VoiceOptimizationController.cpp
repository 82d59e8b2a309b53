#include "localmodels/VoiceOptimizationController.h"

#include "foundation/TranscriptionEngines.h"

#include "localmodels/SampleRecorder.h"

#include "foundation/DetachedTask.h"

#include <QDir>
#include <QPointer>

const QString VoiceOptimizationController::kInitialStatus = QStringLiteral(
    "Record a short sample, then test the engines.");

VoiceOptimizationController::VoiceOptimizationController(Sources sources, QObject *parent)
    : QObject(parent), m_s(std::move(sources))
{}

VoiceOptimizationController::~VoiceOptimizationController()
{
    stopRAMTimer();
    if (m_recordTimer)
        m_s.scheduler->cancel(m_recordTimer);
    if (m_recording)
        m_s.recorder->discard();
}

QList<ASREngine> VoiceOptimizationController::engines()
{
    using Id = ASREngine::Id;
    return {ASREngine::of(Id::appleSpeech), ASREngine::of(Id::moonshine), ASREngine::of(Id::whisperLargeV3),
            ASREngine::of(Id::whisperTurbo), ASREngine::of(Id::whisperKit)};
}

bool VoiceOptimizationController::isAvailable(const ASREngine &engine) const
{
    return m_s.service->isReady(engine);
}

QString VoiceOptimizationController::unavailableText(const ASREngine &engine) const
{
    return transcriptionengines::notAvailableNote(m_s.service->notReadyReason(engine));
}

void VoiceOptimizationController::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT changed();
}

double VoiceOptimizationController::latencyScaleMs() const
{
    double most = 1;
    for (const auto &r : m_results)
        most = std::max(most, r.milliseconds);
    return most;
}

double VoiceOptimizationController::coldWarmScaleMs() const
{
    double most = 1;
    for (const auto &r : m_coldWarm)
        most = std::max({most, r.coldMs, r.warmMs.value_or(0)});
    return most;
}

double VoiceOptimizationController::ramScaleMB() const
{
    double most = 1;
    for (const auto &r : m_results)
        most = std::max(most, r.ramMB.value_or(0));
    return most;
}

void VoiceOptimizationController::sampleRAM()
{
    m_appRAM = m_s.appMemoryMB ? m_s.appMemoryMB().value_or(0) : 0;
    Q_EMIT changed();
}

void VoiceOptimizationController::startRAMTimer()
{
    sampleRAM();
    stopRAMTimer();
    scheduleRAMTick();
}

void VoiceOptimizationController::scheduleRAMTick()
{
    m_ramTimer = m_s.scheduler->schedule(1000, this, [this] {
        m_ramTimer = 0;
        sampleRAM();
        scheduleRAMTick();
    });
}

void VoiceOptimizationController::stopRAMTimer()
{
    if (m_ramTimer)
        m_s.scheduler->cancel(m_ramTimer);
    m_ramTimer = 0;
}

void VoiceOptimizationController::recordSample()
{
    if (m_saving)
        return;
    const QString target = QDir(m_s.sampleFolder).filePath(QStringLiteral("vx_asr_sample.wav"));
    // The earlier sample stays until the new one is written.
    const QString error = m_s.recorder->start(target);
    if (!error.isEmpty()) {
        setStatus(QStringLiteral("Couldn't start recording (check microphone permission)."));
        return;
    }
    m_recording = true;
    m_remaining = kSampleSeconds;
    setStatus(QStringLiteral("Recording… %1s").arg(m_remaining));
    if (m_recordTimer)
        m_s.scheduler->cancel(m_recordTimer);
    scheduleRecordTick();
}

void VoiceOptimizationController::scheduleRecordTick()
{
    m_recordTimer = m_s.scheduler->schedule(1000, this, [this] {
        m_recordTimer = 0;
        if (!m_recording)
            return;
        --m_remaining;
        if (m_remaining <= 0) {
            stopRecording();
            return;
        }
        setStatus(QStringLiteral("Recording… %1s").arg(m_remaining));
        scheduleRecordTick();
    });
}

void VoiceOptimizationController::stopRecording()
{
    if (m_saving)
        return;
    if (m_recordTimer)
        m_s.scheduler->cancel(m_recordTimer);
    m_recordTimer = 0;
    m_remaining = 0;
    startDetached(saveSample(), QStringLiteral("[VoiceOptimization] sample"));
}

QCoro::Task<void> VoiceOptimizationController::saveSample()
{
    QPointer<VoiceOptimizationController> self(this);
    QString file;
    if (m_recording) {
        m_recording = false;
        m_saving = true;
        file = co_await m_s.recorder->stop();
        if (!self)
            co_return;
        m_saving = false;
    }
    if (file.isEmpty()) {
        // Nothing usable came in: an earlier sample stays.
        setStatus(QStringLiteral("Recording failed: no audio came from the microphone."));
        co_return;
    }
    m_sample = file;
    setStatus(QStringLiteral("%1-second sample ready. Test a single engine or all of them.").arg(kSampleSeconds));
}

bool VoiceOptimizationController::checkRun(const ASREngine &engine)
{
    if (!m_sample) {
        setStatus(QStringLiteral("Record a sample first."));
        return false;
    }
    if (!isAvailable(engine)) {
        setStatus(engine.displayName + QStringLiteral(" is not available on this computer: ")
                  + m_s.service->notReadyReason(engine) + u'.');
        return false;
    }
    return true;
}

QCoro::Task<void> VoiceOptimizationController::test(ASREngine engine)
{
    if (!checkRun(engine))
        co_return;
    m_running.insert(engine.rawValue);
    Q_EMIT changed();
    QPointer<VoiceOptimizationController> self(this);
    LocalASRService *service = m_s.service;
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> text = co_await service->transcribeFile(*m_sample, engine);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!self)
        co_return;
    LocalASRService::BenchmarkResult result;
    result.engine = engine;
    result.ok = text.has_value();
    result.text = text;
    result.milliseconds = ms;
    result.ramMB = service->ramMB(engine);
    m_results.insert(engine.rawValue, result);
    m_running.remove(engine.rawValue);
    Q_EMIT changed();
}

QCoro::Task<void> VoiceOptimizationController::testColdWarm(ASREngine engine)
{
    if (!checkRun(engine))
        co_return;
    m_running.insert(engine.rawValue);
    setStatus(engine.displayName + QStringLiteral(": cold run (loading model)…"));
    QPointer<VoiceOptimizationController> self(this);
    const LocalASRService::ColdWarmResult result = co_await m_s.service->coldWarmBenchmark(*m_sample, engine);
    if (!self)
        co_return;
    m_coldWarm.insert(engine.rawValue, result);
    m_running.remove(engine.rawValue);
    if (result.ok)
        setStatus(QStringLiteral("%1: cold %2 ms · warm %3 ms")
                      .arg(engine.displayName)
                      .arg(qint64(result.coldMs))
                      .arg(qint64(result.warmMs.value_or(0))));
    else
        setStatus(engine.displayName + QStringLiteral(": no result."));
}

QCoro::Task<void> VoiceOptimizationController::testAllSequential()
{
    if (!m_sample) {
        setStatus(QStringLiteral("Record a sample first."));
        co_return;
    }
    setStatus(QStringLiteral("Testing all engines sequentially…"));
    QPointer<VoiceOptimizationController> self(this);
    for (const ASREngine &engine : engines()) {
        if (!self)
            co_return;
        if (isAvailable(engine))
            co_await test(engine);
    }
    if (self)
        setStatus(QStringLiteral("Sequential run complete."));
}

QCoro::Task<void> VoiceOptimizationController::testAllConcurrent()
{
    if (!m_sample) {
        setStatus(QStringLiteral("Record a sample first."));
        co_return;
    }
    setStatus(QStringLiteral("Testing all engines concurrently (stress test — peak RAM)…"));
    QPointer<VoiceOptimizationController> self(this);
    std::vector<QCoro::Task<void>> runs;
    for (const ASREngine &engine : engines()) {
        if (isAvailable(engine))
            runs.push_back(test(engine));
    }
    for (QCoro::Task<void> &run : runs)
        co_await run;
    if (self)
        setStatus(QStringLiteral("Concurrent run complete."));
}

QCoro::Task<void> VoiceOptimizationController::testColdWarmAll()
{
    if (!m_sample) {
        setStatus(QStringLiteral("Record a sample first."));
        co_return;
    }
    setStatus(QStringLiteral("Cold/warm benchmarking each engine (sequential)…"));
    QPointer<VoiceOptimizationController> self(this);
    for (const ASREngine &engine : engines()) {
        if (!self)
            co_return;
        if (isAvailable(engine))
            co_await testColdWarm(engine);
    }
    if (self)
        setStatus(QStringLiteral("Cold/warm run complete."));
}

#include "moc_VoiceOptimizationController.cpp"
