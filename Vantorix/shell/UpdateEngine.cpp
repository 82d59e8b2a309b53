#include "shell/UpdateEngine.h"

#include "shell/UpdatePackage.h"
#include "shell/UpdaterDelegate.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

UpdateEngine::UpdateEngine(Config config, UpdaterDelegate &delegate, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_delegate(delegate),
      m_network(network ? network : newNetworkAccessManager(this))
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

QCoro::Task<std::optional<QByteArray>> UpdateEngine::fetch(QUrl url, qint64 limit, qint64 deadlineMs, QString *error)
{
    QNetworkRequest request(url);
    refuseRedirects(request);
    request.setTransferTimeout(int(std::min<qint64>(deadlineMs, 60000)));
    QPointer<UpdateEngine> self(this);
    QNetworkReply *raw = m_network->get(request);
    OwnedReply reply(raw);
    RequestDeadline::arm(raw, deadlineMs, m_delegate.scheduler());
    // The body is taken as it arrives and the reply cut once it passes the
    // limit, so an endless answer never fills the memory.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, tooLarge, limit] {
        body->append(raw->read(limit + 1 - body->size()));
        if (body->size() > limit || raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit) {
            *tooLarge = true;
            raw->abort();
        }
    });
    co_await raw;
    if (!self)
        co_return std::nullopt;
    if (!*tooLarge && raw->bytesAvailable())
        body->append(raw->read(limit + 1 - body->size()));
    if (*tooLarge || body->size() > limit) {
        *error = QStringLiteral("The update is larger than expected.");
        co_return std::nullopt;
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || status != 200) {
        *error = RequestDeadline::expired(raw) ? QStringLiteral("The update server took too long to answer.")
                                               : QStringLiteral("Could not reach the update server.");
        co_return std::nullopt;
    }
    co_return *body;
}

QCoro::Task<UpdateEngine::CheckResult> UpdateEngine::check()
{
    if (const auto reason = offReason())
        co_return CheckResult{Outcome::Off, *reason, {}};
    QPointer<UpdateEngine> self(this);
    QString error;
    const auto feed = co_await fetch(m_config.feedURL, m_config.maxFeedBytes, m_config.feedDeadlineMs, &error);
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
    if (!UpdaterDelegate::isAcceptableUpdateURL(update->url))
        co_return CheckResult{Outcome::Failed, QStringLiteral("The update's address is not a secure one."), {}};
    if (update->length <= 0 || update->length > m_config.maxArchiveBytes)
        co_return CheckResult{Outcome::Failed, QStringLiteral("The update is larger than expected."), {}};
    const auto archive = co_await fetch(update->url, update->length, m_config.archiveDeadlineMs, &error);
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
updatepackage::UnpackResult unpackInPlace(const QString &dest, const QByteArray &archive,
                                          const updatepackage::UnpackLimits &limits)
{
    const QString partial = dest + QStringLiteral(".partial");
    QDir(partial).removeRecursively();
    updatepackage::UnpackResult r = updatepackage::unpack(archive, partial, limits);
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
    Q_EMIT installFailed(failureMessage(reason));
}

QString UpdateEngine::failureMessage(const QString &reason)
{
    return QStringLiteral("The update could not be installed: %1 Vantorix keeps running the current version.")
        .arg(reason.endsWith(QLatin1Char('.')) ? reason : reason + QLatin1Char('.'));
}

QCoro::Task<bool> UpdateEngine::install(QString version, QByteArray archive)
{
    // The unpacking runs off the GUI thread; the rest of the install on it.
    const updatepackage::UnpackLimits limits{version, m_config.maxUnpackedBytes};
    QFuture<updatepackage::UnpackResult> unpacking = QtConcurrent::run(
        unpackInPlace, m_config.layout->versionDir(version), archive, limits);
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
    // The version running now, to go back to when the new one cannot start.
    const QString previous = QFileInfo(QFileInfo(layout.currentLink()).symLinkTarget()).fileName();
    QString error;
    if (!layout.switchCurrent(version, &error)) {
        QDir(layout.versionDir(version)).removeRecursively();
        fail(error);
        return false;
    }
    const qint64 pid = m_config.waitForPid ? m_config.waitForPid : QCoreApplication::applicationPid();
    if (!m_config.startDetached || !m_config.startDetached(layout.currentExecutable(), layout.relaunchArguments(pid))) {
        if (!previous.isEmpty() && previous != version && layout.switchCurrent(previous))
            QDir(layout.versionDir(version)).removeRecursively();
        fail(QStringLiteral("Cannot start the new version."));
        return false;
    }
    if (m_config.quit)
        m_config.quit();
    return true;
}

#include "moc_UpdateEngine.cpp"
