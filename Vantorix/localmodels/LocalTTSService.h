#pragma once
// Local speech synthesis: a text as a WAV file made on this machine. Kokoro is
// a daemon ("kokoro/kokoro_server.py" in the speech folder "tts" of the
// application's data folder) that loads its model once; the system's own
// voice ("native") is the caller's. Every failure is the result none.

#include "localmodels/KokoroDaemon.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>
#include <optional>

class LocalTTSService : public QObject {
    Q_OBJECT
public:
    enum class Engine { native, piper, kokoro };

    struct Sources {
        Scheduler *scheduler = nullptr;
        LocalDaemon::ProcessFactory processes;
        QString supportFolder; // the application's data folder
    };
    explicit LocalTTSService(Sources sources, QObject *parent = nullptr);
    ~LocalTTSService() override;

    // "native", "piper", "kokoro"; none for anything else.
    static std::optional<Engine> engineNamed(const QString &rawValue);

    // The system voice always is; the others when their interpreter and model files are there.
    bool isInstalled(Engine engine) const;
    // Launches the Kokoro daemon (when it is not running) and waits for it.
    QCoro::Task<bool> warmUpKokoro();
    // The text spoken by Kokoro into a new file of this run's private folder
    // (each file its own name); none when it cannot be.
    QCoro::Task<std::optional<QString>> synthesizeKokoro(QString text, QString voice);
    // Ends every synthesis in progress with none (the daemon stays).
    void failPending();

    QString ttsRoot() const;
    // The half-precision model when it is there, else the full one.
    QString kokoroModelPath() const;
    QString kokoroVoicesPath() const;
    QString piperModelPath() const;
    QString pythonPath() const;
    QString kokoroScriptPath() const;

private:
    KokoroDaemon &kokoroDaemon();
    QString outputFolder();

    Sources m_s;
    std::unique_ptr<KokoroDaemon> m_kokoro;
    std::unique_ptr<QTemporaryDir> m_outputs;
    quint64 m_outputCount = 0;
};
