#include "audio/UnsentRecordings.h"

#include "platform/SaveFile.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/StrictJson.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

const double UnsentRecordings::kBackoff[7] = {5, 15, 30, 60, 120, 300, 600};

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime d(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return d;
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// ---- Info -------------------------------------------------------------------

QString UnsentRecordings::Info::reasonText() const
{
    if (reason == QLatin1String("dns"))
        return QStringLiteral("the network couldn't look up our server");
    if (reason == QLatin1String("offline"))
        return QStringLiteral("the network dropped");
    if (reason == QLatin1String("timeout"))
        return QStringLiteral("the server timed out");
    if (reason == QLatin1String("quit"))
        return QStringLiteral("Vantorix quit before the text came back");
    if (reason == QLatin1String("interrupted"))
        return QStringLiteral("Vantorix stopped before the take was sent");
    if (reason == QLatin1String("signed_out"))
        return QStringLiteral("you were signed out");
    if (reason.startsWith(QLatin1String("server_")))
        return QStringLiteral("the server was restarting (") + reason.mid(7) + QStringLiteral(")");
    return QStringLiteral("the server's answer was broken");
}

QDateTime UnsentRecordings::Info::keptAtDate() const
{
    return dateFromReferenceSeconds(keptAt);
}

QJsonObject UnsentRecordings::Info::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("reason"), reason);
    o.insert(QStringLiteral("recordedSeconds"), recordedSeconds);
    o.insert(QStringLiteral("keptAt"), keptAt);
    o.insert(QStringLiteral("attempts"), attempts);
    if (owner)
        o.insert(QStringLiteral("owner"), *owner);
    if (translation)
        o.insert(QStringLiteral("translate"),
                 QJsonObject{{QStringLiteral("from"), translation->from}, {QStringLiteral("to"), translation->to}});
    return o;
}

UnsentRecordings::Info UnsentRecordings::Info::fromJson(const QJsonObject &o)
{
    json::Reader r(o);
    Info info;
    info.reason = r.string(QStringLiteral("reason"));
    info.recordedSeconds = r.number(QStringLiteral("recordedSeconds"));
    info.keptAt = r.number(QStringLiteral("keptAt"));
    info.attempts = r.integer(QStringLiteral("attempts"));
    info.owner = r.optString(QStringLiteral("owner"));
    if (const auto t = r.optObject(QStringLiteral("translate"))) {
        json::Reader tr(*t, QStringLiteral("translate"));
        info.translation = Translation{tr.string(QStringLiteral("from")), tr.string(QStringLiteral("to"))};
    }
    return info;
}

// ---- Store ------------------------------------------------------------------

QString UnsentRecordings::defaultFolder()
{
    return Paths::applicationSupport() + QStringLiteral("/Unsent");
}

QDateTime UnsentRecordings::distantPast()
{
    static const QDateTime d(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return d;
}

double UnsentRecordings::secondsSinceReferenceDate(const QDateTime &t)
{
    return double(referenceDate().msecsTo(t)) / 1000.0;
}

QDateTime UnsentRecordings::dateFromReferenceSeconds(double seconds)
{
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

UnsentRecordings::UnsentRecordings(QString folder, std::function<UserDefaults &()> settings, Clock &clock,
                                   Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_settings(std::move(settings)), m_clock(clock),
      m_scheduler(scheduler)
{
    Paths::makePrivateFolder(m_folder);
}

UnsentRecordings::~UnsentRecordings()
{
    if (m_followed)
        m_followed->removeObserver(m_followId);
    if (m_scheduled)
        scheduler().cancel(*m_scheduled);
}

void UnsentRecordings::removeTake(const QString &takePath)
{
    QFile::remove(takePath);
    QFile::remove(recordPath(takePath));
}

QString UnsentRecordings::recordPath(const QString &takePath)
{
    const QFileInfo fi(takePath);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".json");
}

std::optional<QDateTime> UnsentRecordings::fileSystemCreationDate(const QString &path) const
{
    const QDateTime birth = QFileInfo(path).birthTime();
    if (!birth.isValid())
        return std::nullopt;
    return birth;
}

QDateTime UnsentRecordings::creationDate(const QString &takePath) const
{
    if (const auto birth = fileSystemCreationDate(takePath))
        return *birth;
    // Without a birth date the take is as old as its record says, so that a
    // file system that keeps no creation dates does not make every kept take
    // look ancient (and get pruned at the next start).
    if (const auto record = readRecord(takePath))
        return record->keptAtDate();
    const QDateTime modified = QFileInfo(takePath).lastModified();
    return modified.isValid() ? modified : distantPast();
}

std::optional<UnsentRecordings::Info> UnsentRecordings::readRecord(const QString &takePath, bool *unreadable) const
{
    if (unreadable)
        *unreadable = false;
    QFile f(recordPath(takePath));
    if (!f.exists())
        return std::nullopt;
    if (unreadable)
        *unreadable = true;
    const std::optional<QByteArray> record = regularfile::read(f.fileName(), 1 << 20).bytes;
    if (!record)
        return std::nullopt;
    try {
        Info info = Info::fromJson(json::parseObject(*record));
        if (unreadable)
            *unreadable = false;
        return info;
    } catch (const json::DecodingError &) {
        return std::nullopt;
    }
}

bool UnsentRecordings::hasUnreadableRecord(const QString &takePath) const
{
    bool unreadable = false;
    readRecord(takePath, &unreadable);
    return unreadable;
}

QString UnsentRecordings::asideFolder() const
{
    return m_folder + QStringLiteral("/Unreadable");
}

void UnsentRecordings::setAsideUnreadable()
{
    for (const QString &path : keptFiles()) {
        if (!hasUnreadableRecord(path))
            continue;
        // Whose take it is cannot be told: it is sent into no account.
        const QString aside = asideFolder();
        Paths::makePrivateFolder(aside);
        const QString name = fileName(path);
        const QString record = recordPath(path);
        const bool moved = QFile::rename(path, aside + QLatin1Char('/') + name)
            && QFile::rename(record, aside + QLatin1Char('/') + fileName(record));
        verboseLog(
            QStringLiteral("[UnsentRecordings] the record of %1 cannot be read: %2")
                .arg(name,
                     moved ? QStringLiteral("set aside in ") + aside : QStringLiteral("left in place, not sent")));
    }
}

UnsentRecordings::Info UnsentRecordings::readInfo(const QString &takePath) const
{
    if (auto record = readRecord(takePath))
        return *record;
    Info info;
    info.keptAt = secondsSinceReferenceDate(creationDate(takePath));
    return info;
}

bool UnsentRecordings::writeInfo(const QString &takePath, const Info &info) const
{
    // A temporary file renamed over the record: a crash or a full disk leaves
    // the previous record or the new one, never a torn one.
    QSaveFile f(recordPath(takePath));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(info.toJson()).toJson(QJsonDocument::Compact);
    if (!savefile::commitWhole(f, bytes))
        return false;
    Paths::makePrivateFile(recordPath(takePath));
    return true;
}

QStringList UnsentRecordings::keptFiles() const
{
    return takesIn(m_folder);
}

QStringList UnsentRecordings::takesIn(const QString &folder) const
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    struct Entry {
        QString path;
        QDateTime created;
    };
    QList<Entry> entries;
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (fi.suffix() != QLatin1String("wav"))
            continue;
        entries.append({fi.filePath(), creationDate(fi.filePath())});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.created < b.created; });
    QStringList out;
    for (const Entry &e : entries)
        out.append(e.path);
    return out;
}

QStringList UnsentRecordings::pendingTakes() const
{
    const QString email = m_settings().string(foundationsettings::kConnectedUserEmail.name).value_or(QString());
    QStringList out;
    for (const QString &path : keptFiles()) {
        bool unreadable = false;
        const std::optional<Info> record = readRecord(path, &unreadable);
        if (unreadable)
            continue;
        const Info info = record ? *record : readInfo(path);
        if (!info.owner || info.owner->compare(email, Qt::CaseInsensitive) == 0)
            out.append(path);
    }
    return out;
}

bool UnsentRecordings::keep(const QString &takePath, const QString &reason, double recordedSeconds,
                            const std::optional<Translation> &translation,
                            const std::optional<std::optional<QString>> &owner)
{
    if (!(recordedSeconds >= kMinimumSeconds))
        return false;
    if (!QFileInfo(takePath).isFile())
        return false;
    const QString name = fileName(takePath);
    const QString dest = m_folder + QLatin1Char('/') + name;
    QFile file(takePath);
    Paths::makePrivateFolder(m_folder);
    if (QFileInfo::exists(dest)) {
        verboseLog(
            QStringLiteral("[UnsentRecordings] could not keep %1: a file with that name is already kept").arg(name));
        return false;
    }
    Info info;
    info.reason = reason;
    info.recordedSeconds = recordedSeconds;
    info.keptAt = secondsSinceReferenceDate(clock().now());
    info.attempts = 0;
    info.owner = owner ? *owner : m_settings().string(foundationsettings::kConnectedUserEmail.name);
    info.translation = translation;
    // The record goes first: a take never lies in the store without its owner
    // because the run ended between the two steps.
    const bool recorded = writeInfo(dest, info);
    if (!file.rename(dest)) {
        verboseLog(QStringLiteral("[UnsentRecordings] could not keep %1: %2").arg(name, file.errorString()));
        if (recorded)
            QFile::remove(recordPath(dest));
        return false;
    }
    Paths::makePrivateFile(dest);
    verboseLog(QStringLiteral("[UnsentRecordings] kept %1 (%2s, %3) for another try")
                   .arg(name, QString::number(recordedSeconds, 'f', 1), reason));
    m_refused.clear();
    // A take of another account (its run began under it) goes aside at once,
    // and the account signed in now is told, as when accounts change.
    const QString email = m_settings().string(foundationsettings::kConnectedUserEmail.name).value_or(QString());
    if (info.owner && !info.owner->isEmpty() && !email.trimmed().isEmpty()
        && info.owner->compare(email, Qt::CaseInsensitive) != 0)
        sortByAccount();
    scheduleResend(kFirstResendSeconds);
    return true;
}

void UnsentRecordings::pruneExpired()
{
    setAsideUnreadable();
    sortByAccount();
    const QDateTime now = clock().now();
    QStringList kept = keptFiles();
    // The takes set aside for other accounts age the same way.
    const QDir accounts(m_folder + QStringLiteral("/Accounts"));
    for (const QString &name : accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        kept += takesIn(accounts.filePath(name));
    for (const QString &path : kept) {
        const QDateTime created = creationDate(path);
        if (created.secsTo(now) > kMaxAgeSeconds) {
            removeTake(path);
        }
    }
}

QString UnsentRecordings::accountFolder(const QString &email) const
{
    // The e-mail names no path: a digest of its usual form does.
    const QByteArray key =
        QCryptographicHash::hash(email.trimmed().toCaseFolded().toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return m_folder + QStringLiteral("/Accounts/") + QString::fromLatin1(key);
}

bool UnsentRecordings::moveTake(const QString &takePath, const QString &folder, bool recordFirst) const
{
    const QString name = fileName(takePath);
    const QString dest = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(dest) || QFileInfo::exists(recordPath(dest))) {
        verboseLog(
            QStringLiteral("[UnsentRecordings] %1 not moved: a take of that name is already in %2").arg(name, folder));
        return false;
    }
    const QString record = recordPath(takePath);
    const bool hasRecord = QFileInfo::exists(record);
    const auto moveRecord = [&] { return !hasRecord || QFile::rename(record, recordPath(dest)); };
    bool moved = false;
    if (recordFirst) {
        moved = moveRecord();
        if (moved && !QFile::rename(takePath, dest)) {
            if (hasRecord)
                QFile::rename(recordPath(dest), record);
            moved = false;
        }
    } else {
        moved = QFile::rename(takePath, dest);
        if (moved && !moveRecord()) {
            QFile::rename(dest, takePath);
            moved = false;
        }
    }
    if (!moved)
        verboseLog(QStringLiteral("[UnsentRecordings] %1 could not be moved to %2").arg(name, folder));
    return moved;
}

UnsentRecordings::AccountSort UnsentRecordings::sortByAccount()
{
    AccountSort sort;
    const QString email = m_settings().string(foundationsettings::kConnectedUserEmail.name).value_or(QString());
    if (email.trimmed().isEmpty())
        return sort;
    for (const QString &path : keptFiles()) {
        bool unreadable = false;
        const std::optional<Info> record = readRecord(path, &unreadable);
        if (unreadable || !record || !record->owner || record->owner->isEmpty()
            || record->owner->compare(email, Qt::CaseInsensitive) == 0)
            continue;
        const QString folder = accountFolder(*record->owner);
        Paths::makePrivateFolder(m_folder + QStringLiteral("/Accounts"));
        Paths::makePrivateFolder(folder);
        if (moveTake(path, folder, false)) {
            ++sort.setAside;
            m_refused.remove(path);
        }
    }
    const QString own = accountFolder(email);
    for (const QString &path : takesIn(own)) {
        // A take whose record was lost on the way stays aside: whose it is
        // cannot be told.
        const std::optional<Info> record = readRecord(path);
        if (!record || !record->owner || record->owner->compare(email, Qt::CaseInsensitive) != 0)
            continue;
        if (moveTake(path, m_folder, true))
            ++sort.broughtBack;
    }
    if (sort.setAside > 0) {
        verboseLog(QStringLiteral("[UnsentRecordings] set aside %1 take(s) of other accounts").arg(sort.setAside));
        Q_EMIT takesSetAside(sort.setAside);
    }
    if (sort.broughtBack > 0) {
        verboseLog(QStringLiteral("[UnsentRecordings] brought back %1 take(s) of the signed-in account")
                       .arg(sort.broughtBack));
        m_attempt = 0;
        m_refused.clear();
        scheduleResend(kAfterDeliverySeconds);
    }
    return sort;
}

void UnsentRecordings::followSignIns()
{
    if (m_followed)
        return;
    m_followed = &m_settings();
    QPointer<UnsentRecordings> self(this);
    // Told on the thread that wrote; the sort runs on the store's.
    m_followId = m_followed->addObserver([self](const QString &key) {
        if (key != foundationsettings::kConnectedUserEmail.name || !self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->sortByAccount();
            },
            Qt::QueuedConnection);
    });
}

void UnsentRecordings::removeAll()
{
    for (const QString &path : pendingTakes()) {
        removeTake(path);
    }
}

void UnsentRecordings::retryNow()
{
    QPointer<UnsentRecordings> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || self->pendingTakes().isEmpty())
                return;
            self->m_attempt = 0;
            self->m_refused.clear();
            self->scheduleResend(0);
        },
        Qt::QueuedConnection);
}

void UnsentRecordings::scheduleResend(double seconds)
{
    if (m_scheduled)
        scheduler().cancel(*m_scheduled);
    m_scheduled = scheduler().schedule(qint64(std::llround(seconds * 1000.0)), this, [this] {
        m_scheduled.reset();
        sendNext();
    });
}

QString UnsentRecordings::nextCandidate() const
{
    for (const QString &path : pendingTakes())
        if (!m_refused.contains(path))
            return path;
    return {};
}

void UnsentRecordings::sendNext()
{
    if (m_sending || !sender)
        return;
    setAsideUnreadable();
    const QString path = nextCandidate();
    if (path.isEmpty())
        return;
    m_sending = true;
    const Info info = readInfo(path);
    QPointer<UnsentRecordings> self(this);
    sender(path, info, [self, path, info](const Outcome &outcome) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, outcome, path, info] {
                if (self)
                    self->handleOutcome(outcome, path, info);
            },
            Qt::QueuedConnection);
    });
}

void UnsentRecordings::handleOutcome(const Outcome &outcome, const QString &takePath, const Info &info)
{
    m_sending = false;
    const QString name = fileName(takePath);
    switch (outcome.kind) {
    case Outcome::Kind::delivered:
        removeTake(takePath);
        verboseLog(QStringLiteral("[UnsentRecordings] delivered %1 (%2 chars) after %3")
                       .arg(name)
                       .arg(outcome.text.size())
                       .arg(info.reason));
        m_attempt = 0;
        Q_EMIT takeDelivered(outcome.text, info);
        if (!nextCandidate().isEmpty())
            scheduleResend(kAfterDeliverySeconds);
        break;
    case Outcome::Kind::retryLater: {
        Info updated = info;
        updated.attempts += 1;
        writeInfo(takePath, updated);
        const double delay = kBackoff[std::min(m_attempt, 6)];
        m_attempt += 1;
        verboseLog(QStringLiteral("[UnsentRecordings] %1 not sent yet, next try in %2s")
                       .arg(name, QString::number(delay, 'f', 0)));
        scheduleResend(delay);
        break;
    }
    case Outcome::Kind::refused:
        verboseLog(QStringLiteral("[UnsentRecordings] server refused %1; waiting for a manual retry").arg(name));
        // The refused take waits for the next trigger; the takes behind it
        // are not held up by it.
        m_refused.insert(takePath);
        if (!nextCandidate().isEmpty())
            scheduleResend(kAfterDeliverySeconds);
        break;
    }
}

#include "moc_UnsentRecordings.cpp"
