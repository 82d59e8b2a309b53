#include "shell/UpdateEngine.h"

#include "shell/UpdatePackage.h"
#include "shell/UpdaterDelegate.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

UpdateEngine::UpdateEngine(Config config, UpdaterDelegate &delegate, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_delegate(delegate),
      m_network(network ? network : new QNetworkAccessManager(this))
{}

std::optional<QString> UpdateEngine::offReason() const
{
    if (!m_config.layout)
        return QStringLiteral("Updates are off: this copy of Vantorix was not installed by its installer.");
    if (!m_config.layout->isWritable())
        return QStringLiteral("Updates are off: Vantorix is installed in a folder you cannot write.");
    if (!UpdaterDelegate::isAcceptableUpdateURL(m_config.feedURL))
        return QStringLiteral("Updates are off: the update feed is not a secure address.");
    if (m_config.publicKey.size() != 32)
        return QStringLiteral("Updates are off: this build has no update key.");
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> UpdateEngine::fetch(QUrl url, qint64 limit, QString *error)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(60000);
    QPointer<UpdateEngine> self(this);
    std::unique_ptr<QNetworkReply> reply(co_await m_network->get(request));
    if (!self)
        co_return std::nullopt;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        *error = QStringLiteral("Could not reach the update server.");
        co_return std::nullopt;
    }
    const QByteArray body = reply->read(limit + 1);
    if (body.size() > limit) {
        *error = QStringLiteral("The update is larger than expected.");
        co_return std::nullopt;
    }
    co_return body;
}

QCoro::Task<UpdateEngine::CheckResult> UpdateEngine::check()
{
    if (const auto reason = offReason())
        co_return CheckResult{Outcome::Off, *reason, {}};
    QPointer<UpdateEngine> self(this);
    QString error;
    const auto feed = co_await fetch(m_config.feedURL, 4 * 1024 * 1024, &error);
    if (!self)
        co_return CheckResult{};
    if (!feed)
        co_return CheckResult{Outcome::Failed, error, {}};
    const auto items = appcast::parse(*feed);
    if (!items)
        co_return CheckResult{Outcome::Failed, QStringLiteral("The update feed could not be read."), {}};
    const auto update = appcast::newestUpdate(*items, m_config.currentVersion);
    if (!update)
        co_return CheckResult{Outcome::UpToDate, QStringLiteral("Vantorix is up to date."), {}};
    if (!UpdaterDelegate::isAcceptableUpdateURL(update->url) || update->length > m_config.maxArchiveBytes)
        co_return CheckResult{Outcome::Failed, QStringLiteral("The update's address is not a secure one."), {}};
    const auto archive = co_await fetch(update->url, update->length, &error);
    if (!self)
        co_return CheckResult{};
    if (!archive)
        co_return CheckResult{Outcome::Failed, error, {}};
    if (archive->size() != update->length
        || !updatepackage::verifySignature(*archive, update->signature, m_config.publicKey)) {
        verboseLog(
            QStringLiteral("[UpdateEngine] Refused version %1: the signature does not match").arg(update->version));
        co_return CheckResult{Outcome::Failed, QStringLiteral("The downloaded update failed its signature check."), {}};
    }
    // Only a verified archive gets an install closure.
    const QString version = update->version;
    const QByteArray bytes = *archive;
    m_delegate.holdInstall([self, version, bytes] {
        auto run = [](QPointer<UpdateEngine> engine, QString version, QByteArray bytes) -> QCoro::Task<void> {
            if (engine)
                co_await engine->install(version, bytes);
        };
        startDetached(run(self, version, bytes), QStringLiteral("[UpdateEngine] install"));
    });
    co_return CheckResult{Outcome::Held,
                          QStringLiteral("Vantorix %1 will install when you are not using it.").arg(version), version};
}

namespace {
updatepackage::UnpackResult unpackInPlace(const QString &dest, const QByteArray &archive)
{
    const QString partial = dest + QStringLiteral(".partial");
    QDir(partial).removeRecursively();
    updatepackage::UnpackResult r = updatepackage::unpack(archive, partial);
    if (!r.ok) {
        QDir(partial).removeRecursively();
        return r;
    }
    QDir(dest).removeRecursively();
    if (!QDir().rename(partial, dest)) {
        QDir(partial).removeRecursively();
        return updatepackage::UnpackResult{false, QStringLiteral("Cannot move the update into place.")};
    }
    return r;
}
} // namespace

void UpdateEngine::fail(const QString &reason)
{
    verboseLog(QStringLiteral("[UpdateEngine] Install failed: %1").arg(reason));
    Q_EMIT installFailed(reason);
}

QCoro::Task<bool> UpdateEngine::install(QString version, QByteArray archive)
{
    // The unpacking runs off the GUI thread; the rest of the install on it.
    QFuture<updatepackage::UnpackResult> unpacking = QtConcurrent::run(unpackInPlace,
                                                                       m_config.layout->versionDir(version), archive);
    QPointer<UpdateEngine> self(this);
    co_await unpacking;
    if (!self)
        co_return false;
    co_return finishInstall(version, unpacking.result());
}

bool UpdateEngine::finishInstall(const QString &version, const updatepackage::UnpackResult &unpacked)
{
    if (!unpacked.ok) {
        fail(unpacked.error);
        return false;
    }
    const InstallLayout &layout = *m_config.layout;
    QString error;
    if (!layout.switchCurrent(version, &error)) {
        fail(error);
        return false;
    }
    const qint64 pid = m_config.waitForPid ? m_config.waitForPid : QCoreApplication::applicationPid();
    if (!m_config.startDetached || !m_config.startDetached(layout.currentExecutable(), layout.relaunchArguments(pid))) {
        fail(QStringLiteral("Cannot start the new version."));
        return false;
    }
    if (m_config.quit)
        m_config.quit();
    return true;
}

#include "moc_UpdateEngine.cpp"
