#pragma once
// Our update engine in place of a platform framework: reads the appcast, picks
// a strictly newer version, downloads its archive, checks the archive's
// Ed25519 signature, and only then hands the updater delegate a closure that
// installs it (unpack into versions/<version>/, switch "current", start the new
// version with --wait-for-pid, quit). Updates are off for an install this user
// cannot write, for a build tree, and for a feed that is not https (http only
// to this machine).

#include "shell/Appcast.h"
#include "shell/InstallLayout.h"
#include "shell/UpdatePackage.h"

#include <QCoroTask>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class UpdaterDelegate;

class UpdateEngine : public QObject {
    Q_OBJECT
public:
    struct Config {
        QUrl feedURL;
        QString currentVersion;
        QByteArray publicKey;
        std::optional<InstallLayout> layout;
        qint64 waitForPid = 0; // 0: this process
        std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
        std::function<void()> quit;
        qint64 maxFeedBytes = 4 * 1024 * 1024;
        qint64 maxArchiveBytes = 512LL * 1024 * 1024; // and at most the enclosure's declared length
        qint64 maxUnpackedBytes = 1024LL * 1024 * 1024;
        // The whole answer's deadlines (the updater delegate's scheduler).
        qint64 feedDeadlineMs = 30000;
        qint64 archiveDeadlineMs = 15 * 60 * 1000;
    };

    enum class Outcome { Off, UpToDate, Held, Failed };
    struct CheckResult {
        Outcome outcome = Outcome::Failed;
        QString message; // for the user
        QString version; // Held: the version waiting to install
    };

    UpdateEngine(Config config, UpdaterDelegate &delegate, QNetworkAccessManager *network = nullptr,
                 QObject *parent = nullptr);

    // Nothing when updates can run; otherwise the sentence that says why not.
    std::optional<QString> offReason() const;

    // One check: feed, download, signature; a verified update is handed to the
    // delegate, which installs it at a quiet moment.
    QCoro::Task<CheckResult> check();

    // Installs a verified archive at once (the delegate's closure runs this).
    QCoro::Task<bool> install(QString version, QByteArray archive);

    // The sentence the user reads when an install fails.
    static QString failureMessage(const QString &reason);

Q_SIGNALS:
    // A held install failed; the current version stays. The message is for the user.
    void installFailed(const QString &message);

private:
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, qint64 limit, qint64 deadlineMs, QString *error);
    bool finishInstall(const QString &version, const updatepackage::UnpackResult &unpacked);
    void fail(const QString &reason);

    Config m_config;
    UpdaterDelegate &m_delegate;
    QNetworkAccessManager *m_network;
};
