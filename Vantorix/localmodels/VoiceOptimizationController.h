#pragma once
// The voice recognition benchmark: the user records a short sample, then has
// the on-device engines transcribe it (one, all in turn, all at once, or each
// cold then warm). Every run's time, the engine's memory and its text are kept
// per engine; a status line says what is going on, and the program's own
// memory is sampled every second while the window is open.
//
// Everything runs on the GUI thread; the sample's write and transcriptions
// are awaited, the timers come from the scheduler.

#include "localmodels/LocalASRService.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

class SampleRecorder;

class VoiceOptimizationController : public QObject {
    Q_OBJECT
public:
    struct Sources {
        LocalASRService *service = nullptr;
        SampleRecorder *recorder = nullptr;
        Scheduler *scheduler = nullptr;
        QString sampleFolder; // a private folder of this run
        // The program's resident memory in MiB; none when it cannot be read.
        std::function<std::optional<double>()> appMemoryMB;
    };
    explicit VoiceOptimizationController(Sources sources, QObject *parent = nullptr);
    ~VoiceOptimizationController() override;

    static constexpr int kSampleSeconds = 3;
    static const QString kInitialStatus;

    // appleSpeech, moonshine, whisperLargeV3, whisperTurbo, whisperKit.
    static QList<ASREngine> engines();
    bool isAvailable(const ASREngine &engine) const;
    // "Not available on this computer: " and why.
    QString unavailableText(const ASREngine &engine) const;

    std::optional<QString> sampleFile() const { return m_sample; }
    // Also while the sample is being written.
    bool isRecording() const { return m_recording || m_saving; }
    int recordRemaining() const { return m_remaining; }
    QString statusMessage() const { return m_status; }
    double appRAMMB() const { return m_appRAM; }
    const QMap<QString, LocalASRService::BenchmarkResult> &results() const { return m_results; }
    const QMap<QString, LocalASRService::ColdWarmResult> &coldWarm() const { return m_coldWarm; }
    const QSet<QString> &running() const { return m_running; }

    double latencyScaleMs() const;
    double coldWarmScaleMs() const;
    double ramScaleMB() const;

    void startRAMTimer();
    void stopRAMTimer();
    // Nothing while the last sample is still being written.
    void recordSample();
    void stopRecording();

    QCoro::Task<void> test(ASREngine engine);
    QCoro::Task<void> testColdWarm(ASREngine engine);
    QCoro::Task<void> testAllSequential();
    QCoro::Task<void> testAllConcurrent();
    QCoro::Task<void> testColdWarmAll();

Q_SIGNALS:
    // Any published state changed.
    void changed();

private:
    void setStatus(const QString &text);
    void sampleRAM();
    void scheduleRAMTick();
    void scheduleRecordTick();
    bool checkRun(const ASREngine &engine);
    QCoro::Task<void> saveSample();

    Sources m_s;
    std::optional<QString> m_sample;
    bool m_recording = false;
    bool m_saving = false;
    int m_remaining = 0;
    QString m_status = kInitialStatus;
    double m_appRAM = 0;
    QMap<QString, LocalASRService::BenchmarkResult> m_results;
    QMap<QString, LocalASRService::ColdWarmResult> m_coldWarm;
    QSet<QString> m_running;
    Scheduler::TimerId m_ramTimer = 0;
    Scheduler::TimerId m_recordTimer = 0;
};
