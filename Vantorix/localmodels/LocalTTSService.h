#pragma once
// Local speech synthesis: a text as a WAV file made on this machine. Kokoro is
// a daemon ("kokoro/kokoro_server.py" in the speech folder "tts" of the
// application's data folder) that loads its model once; its runtime and
// Piper's are not in Debian, so neither runs on this system and their rows
// say why. The local voice that runs here is flite, behind a daemon of the
// same protocol ("flite/flite_server.py"); the system's own voice ("native")
// is the caller's. Every failure is the result none.

#include "localmodels/KokoroDaemon.h"

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>
#include <optional>

class QProcess;

class LocalTTSService : public QObject {
    Q_OBJECT
public:
    enum class Engine { native, piper, kokoro, flite };

    struct Sources {
        Scheduler *scheduler = nullptr;
        LocalDaemon::ProcessFactory processes;
        QString supportFolder; // the application's data folder
        // The interpreter of the flite daemon (it needs no package of its own)
        // and the flite program; empty: flite found on the PATH.
        QString systemPython = QStringLiteral("/usr/bin/python3");
        QString flite;
    };
    explicit LocalTTSService(Sources sources, QObject *parent = nullptr);
    ~LocalTTSService() override;

    // "native", "piper", "kokoro", "flite"; none for anything else.
    static std::optional<Engine> engineNamed(const QString &rawValue);
    static QString rawValue(Engine engine);
    // The engines a user can choose for spoken answers, in the order rows list them.
    static QList<Engine> all();
    // The row's name: what really speaks.
    static QString displayName(Engine engine);
    // Why the engine cannot run on this computer; none when it can.
    std::optional<QString> unavailableReason(Engine engine) const;
    // The voice spoken answers start with: Kokoro where it runs, else the
    // system voice (which always runs).
    Engine firstEngineThatRuns() const;

    // The system voice always is; the others when their interpreter and model files are there.
    bool isInstalled(Engine engine) const;
    // Launches the Kokoro daemon (when it is not running) and waits for it.
    QCoro::Task<bool> warmUpKokoro();
    // The text spoken by Kokoro into a new file of this run's private folder
    // (each file its own name); none when it cannot be.
    QCoro::Task<std::optional<QString>> synthesizeKokoro(QString text, QString voice);
    // The text spoken by one Piper process ("python3 -m piper", the text on
    // its standard input) into a new file of this run's private folder; none
    // when the process cannot run, fails, outlives its deadline or is ended.
    QCoro::Task<std::optional<QString>> synthesizePiper(QString text);
    // The text spoken by flite (the voice kal16) through its daemon into a new
    // file of this run's private folder; none when it cannot be.
    QCoro::Task<std::optional<QString>> synthesizeFlite(QString text);
    // The same, with the time of each spoken word.
    QCoro::Task<std::optional<TimedSpeech>> synthesizeFliteTimed(QString text);
    // Launches the flite daemon (when it is not running) and waits for it.
    QCoro::Task<bool> warmUpFlite();
    // Ends every synthesis in progress with none (the Kokoro daemon stays) and
    // the latest Piper process.
    void failPending();

    // The longest a Piper process may take over one text.
    static constexpr int kPiperDeadlineMs = 120000;

    QString ttsRoot() const;
    // The half-precision model when it is there, else the full one.
    QString kokoroModelPath() const;
    QString kokoroVoicesPath() const;
    QString piperModelPath() const;
    QString pythonPath() const;
    QString kokoroScriptPath() const;
    QString fliteScriptPath() const;
    QString flitePath() const;

    // The voice the flite daemon speaks with (see bench/bench_voices.py).
    static constexpr const char *kFliteVoice = "kal16";

private:
    KokoroDaemon &kokoroDaemon();
    KokoroDaemon &fliteDaemon();
    QString outputFolder();
    QString nextOutputFile(const QString &prefix);
    // The flite daemon warmed up and a new file for the text's speech; empty
    // when the text has nothing to say, flite is missing or will not start.
    QCoro::Task<QString> fliteOutputFor(QString text);

    Sources m_s;
    std::unique_ptr<KokoroDaemon> m_kokoro;
    std::unique_ptr<KokoroDaemon> m_flite; // the same line protocol
    std::unique_ptr<QTemporaryDir> m_outputs;
    quint64 m_outputCount = 0;
    QPointer<QProcess> m_piper; // the latest Piper process
};
