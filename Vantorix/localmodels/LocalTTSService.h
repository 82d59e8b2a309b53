#pragma once
// Local speech synthesis: a text as a WAV file made on this machine. Kokoro is
// a daemon ("kokoro/kokoro_server.py" in the speech folder "tts" of the
// application's data folder) that loads its model once; the system's own
// voice ("native") is the caller's. Every failure is the result none.

#include "localmodels/KokoroDaemon.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>
#include <optional>

class QProcess;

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
    // The text spoken by one Piper process ("python3 -m piper", the text on
    // its standard input) into a new file of this run's private folder; none
    // when the process cannot run, fails, outlives its deadline or is ended.
    QCoro::Task<std::optional<QString>> synthesizePiper(QString text);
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

private:
    KokoroDaemon &kokoroDaemon();
    QString outputFolder();
    QString nextOutputFile(const QString &prefix);

    Sources m_s;
    std::unique_ptr<KokoroDaemon> m_kokoro;
    std::unique_ptr<QTemporaryDir> m_outputs;
    quint64 m_outputCount = 0;
    QPointer<QProcess> m_piper; // the latest Piper process
};
