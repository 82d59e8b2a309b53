#pragma once
// On-device speech recognition: the engine the user picked (the setting
// "agentASREngine") turns a recorded take into text on this machine. The
// daemon engines run "asr_server.py" in the speech environment's interpreter
// ("tts/venv/bin/python3" in the application's data folder), one daemon per
// backend and model, kept between takes. Every failure is the result none:
// the dictation pipeline then sends the take to the service.
//
// A take of a daemon engine whose backend decodes streamed utterances is sent
// to the daemon while it is recorded (streamTake()), so that at its end only
// the tail is left to decode; when the stream fails or gives no text, the
// take's file is transcribed as any other.

#include "localmodels/ASRDaemon.h"
#include "localmodels/ASREngine.h"

#include "platform/audio/AudioInput.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class LocalASRService : public QObject {
    Q_OBJECT
public:
    // One timed transcription of the benchmark's sample.
    struct BenchmarkResult {
        QUuid id = QUuid::createUuid();
        ASREngine engine;
        bool ok = false; // a text came back (even an empty one)
        std::optional<QString> text;
        double milliseconds = 0;
        std::optional<double> ramMB;
    };
    // A first run (after unloading the engine's daemon) and a second one.
    struct ColdWarmResult {
        QUuid id = QUuid::createUuid();
        ASREngine engine;
        bool ok = false; // the cold run gave a text
        std::optional<QString> text; // the warm run's, else the cold run's
        double coldMs = 0;
        std::optional<double> warmMs; // none: no second run
        std::optional<double> ramMB;
        bool forcedCold = false; // the daemon was unloaded before the first run
    };

    struct Sources {
        std::function<QString()> selectedEngine; // the stored engine's raw value
        Scheduler *scheduler = nullptr;
        LocalDaemon::ProcessFactory processes;
        QString supportFolder; // the application's data folder
        QUrl hub; // the model hub of the Whisper models
        // The interpreter that makes the speech environment when it is missing.
        QString systemPython = QStringLiteral("/usr/bin/python3");
        // Where Debian's packages put what the engines need.
        QString torchPackage = QStringLiteral("/usr/lib/python3/dist-packages/torch");
        QString pocketsphinxModel = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
    };
    explicit LocalASRService(Sources sources, QObject *parent = nullptr);
    ~LocalASRService() override;

    static constexpr qint64 kTranscriptionTimeoutMs = 120000;

    // Launches the selected engine's daemon in the background (when its
    // interpreter is there), so that the first take does not wait for it.
    void prewarmSelectedEngine();
    const ASREngine &selectedEngine() const;
    bool isSelectedEngineReady() const;
    // The server and the engines that cannot run here are never ready; a
    // daemon engine is when its interpreter exists and, for Whisper, its model
    // files landed.
    bool isReady(const ASREngine &engine) const;
    // Why the engine cannot run on this computer (its runtime is another
    // system's, or a Debian package is missing, with the package named);
    // none when it can, once prepared.
    std::optional<QString> unavailableReason(const ASREngine &engine) const;
    // Why a selectable engine is not ready now: its reason above, the speech
    // environment or the model still being made, or a failed preparation.
    QString notReadyReason(const ASREngine &engine) const;
    // Makes what a selectable engine lacks (the speech environment over
    // Debian's packages, a Whisper model from the hub), then starts its
    // daemon; true when it is ready. One preparation at a time per engine.
    QCoro::Task<bool> prepare(ASREngine engine);
    bool isPreparing(const ASREngine &engine) const { return m_preparing.contains(engine.rawValue); }
    // The folder of a Whisper engine's "model.pt" and "multilingual.tiktoken".
    QString modelFolder(const ASREngine &engine) const;

    // The selected engine's text of `file`; none: use the service. The
    // take's stream, when it has one, is finished first.
    QCoro::Task<std::optional<QString>> transcribe(QString file);

    // At most this much of a take is streamed (15 min); a longer take's
    // stream fails and its file is transcribed.
    static constexpr qint64 kMaxStreamBytes = 15LL * 60 * 16000 * 2;
    // Takes whose streams are open at once; a new one ends the oldest.
    static constexpr int kMaxOpenStreams = 2;
    // Opens the stream of the take recorded to `file` with the selected
    // engine (starting its daemon when it is not running; the audio waits for
    // it). The hand-off takes the take's buffers on the capture thread; it is
    // empty when the engine cannot be used.
    std::function<void(const AudioBuffer &)> streamTake(const QString &file);
    // Ends the take's stream without a text (a cancelled take, one whose text
    // comes from elsewhere); nothing when it has none.
    void endStream(const QString &file);
    // Milliseconds of the take's audio handed to its daemon so far; none
    // without an open stream.
    std::optional<qint64> streamedMs(const QString &file) const;
    QCoro::Task<std::optional<QString>> transcribeFile(QString file, ASREngine engine);
    // The engine's daemon once it is ready; null when it cannot be.
    QCoro::Task<ASRDaemon *> daemon(ASREngine engine);
    // Ends an engine's daemon and forgets it; the next use launches a new one.
    void unload(const ASREngine &engine);
    bool isLoaded(const ASREngine &engine) const;
    // The process of the engine's daemon while it runs.
    std::optional<qint64> daemonProcessId(const ASREngine &engine) const;

    // Megabytes (MiB) held for the engine: its daemon's resident memory (none
    // while it has no running daemon), or for the engines without a daemon
    // the program's own (0 when it cannot be read).
    std::optional<double> ramMB(const ASREngine &engine) const;
    // The resident memory of a process in MiB; none when there is no such process.
    static std::optional<double> processRSSMB(qint64 pid);
    // The engine's daemon unloaded (so the first run launches it again), the
    // sample transcribed twice; the second run only after a text.
    QCoro::Task<ColdWarmResult> coldWarmBenchmark(QString file, ASREngine engine);

    QString pythonPath() const;
    QString scriptPath() const;
    static const QString kNoEnvironment;
    static const QString kDownloadFailed;
    Scheduler &scheduler() const { return *m_s.scheduler; }

Q_SIGNALS:
    // An engine's preparation began or ended.
    void preparationChanged(const QString &engine);
    // The take's stream was finished by transcribe(); `fromStream`: its text
    // is the stream's (else the file was transcribed).
    void takeStreamFinished(const QString &file, bool fromStream);

private:
    struct TakeStream;
    struct StreamFeed;

    QString conversionFolder();
    QCoro::Task<> openStream(std::shared_ptr<TakeStream> stream);
    void receiveStreamAudio(const QString &file, qint64 number, const QByteArray &pcm16);
    void failStream(TakeStream &stream);

    QCoro::Task<bool> runPreparationStep(QString program, QStringList arguments);

    Sources m_s;
    QSet<QString> m_preparing; // engines being prepared
    QMap<QString, QString> m_preparationFailures; // by engine: why the last one failed
    std::map<QString, std::unique_ptr<ASRDaemon>> m_daemons;
    std::unique_ptr<QTemporaryDir> m_conversions;
    std::map<QString, std::shared_ptr<TakeStream>> m_streams; // by take file
    std::vector<std::shared_ptr<StreamFeed>> m_feeds; // the capture threads' way in
    qint64 m_streamNumber = 0;
};
