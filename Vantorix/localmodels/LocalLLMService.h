#pragma once
// The on-device chat model: where it lives (the "llm" folder of the
// application's data: its own Python environment, the scripts and the model
// folder "gemma-4-e2b" with the weights, "config.json" and "tokenizer.model"),
// whether it is installed, its installation (a Python 3.11 environment over
// Debian's torch and sentencepiece, a check that they load, the model from the
// model hub, a first start of the daemon) with a published phase for the
// settings card, and the answers of its daemon, piece by piece.
//
// The installer's steps run as child processes; nothing waits on the GUI
// thread. A run can be cancelled; what it left on disk stays, so the next run
// resumes the download.

#include "localmodels/LLMDaemon.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LocalLLMService : public QObject {
    Q_OBJECT
public:
    struct InstallPhase {
        enum class Kind { Idle, Running, Done, Failed };
        Kind kind = Kind::Idle;
        QString text; // Running, Failed

        static InstallPhase running(const QString &text) { return {Kind::Running, text}; }
        static InstallPhase failed(const QString &text) { return {Kind::Failed, text}; }
        bool isRunning() const { return kind == Kind::Running; }
        friend bool operator==(const InstallPhase &, const InstallPhase &) = default;
    };

    struct Sources {
        QString root; // the chat model's folder ("<data>/llm")
        Scheduler *scheduler = nullptr;
        LocalDaemon::ProcessFactory processes;
        QUrl hub; // the model hub's address
        QString repository; // "owner/name" on the hub
        // Interpreters tried in order before asking "which" for "python3.11".
        QStringList pythonCandidates{QStringLiteral("/usr/local/bin/python3.11")};
        QString which = QStringLiteral("/usr/bin/which");
        qint64 stepTimeoutMs = 600000; // each step but the download
    };

    explicit LocalLLMService(Sources sources, QObject *parent = nullptr);
    ~LocalLLMService() override;

    static const QString kModelFolderName; // "gemma-4-e2b"
    static const QString kNotInstalled;
    static const QString kStartupFailed;
    static const QString kCancelled;
    static const QString kRuntimeMissing; // the fix: the apt line of torch and sentencepiece

    QString root() const { return m_s.root; }
    QString modelFolder() const;
    QString pythonPath() const; // "venv/bin/python3"

    // Read from the disk on every call: the interpreter, the model package, the
    // tokenizer and the marker of a complete download are there.
    bool isAvailable() const;

    // The answer to `prompt` after `history`, piece by piece through `piece`;
    // none when it is complete, else the error's text for the user.
    QCoro::Task<std::optional<QString>> generate(QString prompt, QList<LLMDaemon::Turn> history, int maxTokens,
                                                 std::function<void(const QString &)> piece);

    const InstallPhase &install() const { return m_install; }
    // Does nothing while a run is under way.
    void startInstall();
    // Ends the running step; the run ends as failed with kCancelled.
    void cancelInstall();

    // The output's last four non-empty lines, joined with newlines.
    static QString lastLines(const QString &output);

Q_SIGNALS:
    void installChanged();

private:
    struct StepResult {
        bool ok = false;
        QString output;
    };
    QCoro::Task<void> runInstall();
    QCoro::Task<std::optional<QString>> findPython();
    QCoro::Task<StepResult> runStep(QString program, QStringList arguments,
                                    std::function<void(const QByteArray &line)> line = {});
    QCoro::Task<bool> runDownload();
    void setInstall(const InstallPhase &phase);
    // The step's whole output goes to the log; the card shows one sentence.
    static void logStepFailure(const QString &step, const QString &output);
    LLMDaemon &chatDaemon();
    void writeServerScript();
    bool writeDownloadScript();

    Sources m_s;
    InstallPhase m_install;
    std::unique_ptr<LLMDaemon> m_daemon;
    QPointer<QProcess> m_step; // the install step that runs now
    bool m_cancelled = false;
    QString m_downloadFailure; // the text of a download failure the user can act on
};
