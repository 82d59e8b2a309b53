#include "platform/UserDefaults.h"

#include "platform/SaveFile.h"
#include "platform/LinkedPath.h"
#include "platform/PlatformLogging.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QDebug>
#include <QSaveFile>
#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Every value is stored tagged with its type so that a Bool stays a Bool and an
// integer stays an integer after a restart: {"b": true}, {"i": "42"}, {"d": 0.5},
// {"s": "text"}, {"x": "<base64>"}, {"a": [...]}, {"m": {...}}.
QJsonValue encode(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QJsonObject{{"b", v.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QJsonObject{{"i", QString::number(v.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonObject{{"d", v.toDouble()}};
    case QMetaType::QString:
        return QJsonObject{{"s", v.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject{{"x", QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(encode(e));
        return QJsonObject{{"a", a}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject m;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            m.insert(it.key(), encode(it.value()));
        return QJsonObject{{"m", m}};
    }
    default:
        return QJsonValue(QJsonValue::Undefined);
    }
}

QVariant decode(const QJsonValue &j)
{
    const QJsonObject o = j.toObject();
    if (o.size() != 1)
        return {};
    const QString tag = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (tag == "b" && v.isBool())
        return QVariant(v.toBool());
    if (tag == "i" && v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? QVariant::fromValue<qint64>(n) : QVariant();
    }
    if (tag == "d" && v.isDouble())
        return QVariant(v.toDouble());
    if (tag == "s" && v.isString())
        return QVariant(v.toString());
    if (tag == "x" && v.isString())
        return QVariant(QByteArray::fromBase64(v.toString().toLatin1()));
    if (tag == "a" && v.isArray()) {
        QVariantList list;
        for (const QJsonValue &e : v.toArray()) {
            QVariant d = decode(e);
            if (d.isValid())
                list.append(d);
        }
        return list;
    }
    if (tag == "m" && v.isObject()) {
        QVariantMap map;
        const QJsonObject m = v.toObject();
        for (auto it = m.begin(); it != m.end(); ++it) {
            QVariant d = decode(it.value());
            if (d.isValid())
                map.insert(it.key(), d);
        }
        return map;
    }
    return {};
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// One stored form per value: integers as qint64, floats as double, string
// lists as QVariantList of QString, applied through lists and dictionaries, so
// a value reads the same before and after a reopen.
QVariant normalise(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return QVariant::fromValue<qint64>(v.toLongLong());
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList l;
        for (const QVariant &e : v.toList())
            l.append(normalise(e));
        return l;
    }
    case QMetaType::QVariantMap: {
        QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            it.value() = normalise(it.value());
        return m;
    }
    default:
        return v;
    }
}

// True when the value and everything inside it has a stored form.
bool isStorable(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant &e : v.toList())
            if (!isStorable(e))
                return false;
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            if (!isStorable(it.value()))
                return false;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QString suiteName)
    : m_filePath(std::move(filePath)), m_suiteName(std::move(suiteName))
{
    QMutexLocker lock(&m_mutex);
    loadLocked();
}

UserDefaults::~UserDefaults()
{
    QMutexLocker lock(&m_mutex);
    if (m_dirty)
        writeLocked();
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains('/') || name == "." || name == ".." || name == m_suiteName)
        return nullptr;
    QMutexLocker lock(&m_suitesMutex);
    if (m_filePath.isEmpty()) {
        auto &slot = m_memorySuites[name];
        if (!slot)
            slot = std::make_shared<UserDefaults>(QString(), name);
        return slot;
    }
    if (auto existing = m_suites.value(name).lock())
        return existing;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    const QString path = folder + "/" + name + ".json";
    // Two stores over one file would overwrite each other's changes.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_filePath).absoluteFilePath())
        return nullptr;
    auto opened = std::make_shared<UserDefaults>(path, name);
    m_suites.insert(name, opened);
    return opened;
}

void UserDefaults::loadLocked()
{
    if (m_filePath.isEmpty())
        return;
    const regularfile::Read file = regularfile::read(m_filePath, kFileSizeLimit);
    if (file.refusal == regularfile::Refusal::Missing)
        return;
    if (file.refusal == regularfile::Refusal::Unreadable) {
        // The system refused it (its mode, an input/output error): the
        // settings may be whole, so they are neither moved nor written over;
        // this run keeps its changes in memory.
        m_unwritable = true;
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("[UserDefaults] %1 cannot be read (%2); left as it is, starting from defaults")
                   .arg(m_filePath, file.reason);
        m_noticesToReport << QStringLiteral("Your settings file %1 cannot be read (%2). Until it can, the "
                                            "defaults are used and the file is left as it is: make it readable "
                                            "for your user (for example with chmod 600) and start again.")
                                 .arg(m_filePath, file.reason);
        return;
    }
    QJsonParseError error{};
    QJsonDocument document;
    if (file)
        document = QJsonDocument::fromJson(*file.bytes, &error);
    if (!file || error.error != QJsonParseError::NoError || !document.isObject()) {
        // The next change would replace the file: the user's settings are
        // moved aside first, and this suite starts from its defaults. So is
        // anything that is no regular file (a FIFO, a link to a device) or
        // too large to be settings.
        const QFileInfo info(m_filePath);
        const QString kept = info.dir().filePath(
            info.completeBaseName() + QStringLiteral(".unreadable-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".")
            + info.suffix());
        const bool moved = QFile::rename(m_filePath, kept);
        const QString why = !file
            ? file.reason
            : (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object"));
        qCWarning(lcPlatform).noquote() << QStringLiteral(
                                               "[UserDefaults] %1 cannot be read (%2); %3, starting from defaults")
                                               .arg(m_filePath, why,
                                                    moved ? QStringLiteral("kept as ") + kept
                                                          : QStringLiteral("could not keep it aside"));
        if (moved) {
            m_noticesToReport << QStringLiteral("Your settings could not be read (%1), so the defaults are used. "
                                                "The old file was kept as %2.")
                                     .arg(why, kept);
        } else {
            m_unwritable = true;
            m_noticesToReport << QStringLiteral("Your settings file %1 could not be read (%2) nor kept aside. "
                                                "Until it is moved away, the defaults are used and no change is "
                                                "saved over it.")
                                     .arg(m_filePath, why);
        }
        return;
    }
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        QVariant v = decode(it.value());
        if (v.isValid())
            m_values.insert(it.key(), v);
    }
}

bool UserDefaults::writeLocked()
{
    m_dirty = false;
    if (m_filePath.isEmpty()) {
        ++m_writes;
        return true;
    }
    if (m_unwritable) {
        // A file that could not be read and is still in place is never replaced.
        m_dirty = true;
        return false;
    }
    QJsonObject root;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        root.insert(it.key(), encode(it.value()));
    const QJsonDocument document(root);
    // Indented for a reader, unless that would make a file the next start
    // refuses: then compact, and nothing at all when even that is too large
    // (the last file stays, the changes in memory).
    QByteArray bytes = document.toJson(QJsonDocument::Indented);
    if (qint64(bytes.size()) > kFileSizeLimit)
        bytes = document.toJson(QJsonDocument::Compact);
    QString error;
    bool written = false;
    if (qint64(bytes.size()) > kFileSizeLimit) {
        error = QStringLiteral("they would be larger than the %1 MiB a settings file may hold")
                    .arg(kFileSizeLimit / (1024 * 1024));
    } else {
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        // Written through a link only to the user's own file.
        const linkedpath::Settled link = linkedpath::settleForWriting(m_filePath, QStringLiteral("UserDefaults"));
        if (!link.keptAs.isEmpty())
            m_noticesToReport << QStringLiteral("Your settings file was %1. The link was kept as %2, and your "
                                                "settings are saved in a file of their own in its place.")
                                     .arg(link.reason, link.keptAs);
        if (!link.writable) {
            error = link.reason;
        } else {
            QSaveFile f(m_filePath);
            written = f.open(QIODevice::WriteOnly);
            if (written) {
                f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                written = savefile::commitWhole(f, bytes, &error);
            }
            if (!written && error.isEmpty())
                error = f.errorString();
        }
    }
    if (written) {
        m_writeFailing = false;
        ++m_writes;
        return true;
    }
    m_dirty = true;
    if (!m_writeFailing) {
        m_writeFailing = true;
        m_failureToReport = error;
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("[UserDefaults] %1 could not be written (%2); the changes are kept until it can be")
                   .arg(m_filePath, m_failureToReport);
    }
    return false;
}

void UserDefaults::setNoticeObserver(NoticeObserver observer)
{
    {
        QMutexLocker lock(&m_observerMutex);
        m_noticeObserver = observer ? std::make_shared<const NoticeObserver>(std::move(observer)) : nullptr;
    }
    reportNotices();
}

void UserDefaults::reportNotices()
{
    std::shared_ptr<const NoticeObserver> observer;
    {
        QMutexLocker lock(&m_observerMutex);
        observer = m_noticeObserver;
    }
    if (!observer)
        return;
    QStringList notices;
    {
        QMutexLocker lock(&m_mutex);
        notices = std::exchange(m_noticesToReport, {});
    }
    for (const QString &notice : notices)
        (*observer)(notice);
}

void UserDefaults::setWriteFailureObserver(WriteFailureObserver observer)
{
    QMutexLocker lock(&m_observerMutex);
    m_writeFailureObserver = observer ? std::make_shared<const WriteFailureObserver>(std::move(observer)) : nullptr;
}

void UserDefaults::reportWriteFailure()
{
    QString reason;
    {
        QMutexLocker lock(&m_mutex);
        if (m_failureToReport.isNull())
            return;
        reason = std::exchange(m_failureToReport, QString());
    }
    std::shared_ptr<const WriteFailureObserver> observer;
    {
        QMutexLocker lock(&m_observerMutex);
        observer = m_writeFailureObserver;
    }
    if (observer)
        (*observer)(reason);
}

void UserDefaults::changedLocked()
{
    m_dirty = true;
    if (m_batchDepth == 0)
        writeLocked();
}

QVariant UserDefaults::object(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

bool UserDefaults::boolValue(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == "true" || s == "yes")
            return true;
        bool ok = false;
        const double n = s.toDouble(&ok);
        return ok && n != 0.0;
    }
    return false;
}

qint64 UserDefaults::integer(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    if (isNumber(v))
        return v.toLongLong();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? qint64(d) : 0;
    }
    return 0;
}

double UserDefaults::doubleValue(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble());
    if (isNumber(v))
        return QString::number(v.toLongLong());
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArray(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant &e : v.toList()) {
        if (e.typeId() != QMetaType::QString)
            return std::nullopt;
        out << e.toString();
    }
    return out;
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString &key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    return std::nullopt;
}

void UserDefaults::set(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant stored = normalise(value);
    if (!isStorable(stored)) {
        qCWarning(lcPlatform, "[UserDefaults] unsupported value type for a key; not stored");
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // The same value again changes nothing: the file is not written again
        // (each write is flushed to disk, which can take milliseconds).
        const auto it = m_values.constFind(key);
        if (!m_dirty && it != m_values.constEnd() && it->typeId() == stored.typeId() && *it == stored)
            return;
        m_values.insert(key, stored);
        changedLocked();
    }
    reportWriteFailure();
    reportNotices();
    notifyObservers(key);
}

void UserDefaults::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_values.remove(key) == 0)
            return;
        changedLocked();
    }
    reportWriteFailure();
    reportNotices();
    notifyObservers(key);
}

int UserDefaults::addObserver(Observer observer)
{
    QMutexLocker lock(&m_observerMutex);
    const int id = m_nextObserverId++;
    m_observers.emplace_back(id, std::make_shared<const Observer>(std::move(observer)));
    return id;
}

void UserDefaults::removeObserver(int id)
{
    QMutexLocker lock(&m_observerMutex);
    std::erase_if(m_observers, [id](const auto &entry) { return entry.first == id; });
}

void UserDefaults::notifyObservers(const QString &key)
{
    std::vector<std::shared_ptr<const Observer>> observers;
    {
        QMutexLocker lock(&m_observerMutex);
        if (m_observers.empty())
            return;
        for (const auto &entry : m_observers)
            observers.push_back(entry.second);
    }
    for (const auto &observer : observers)
        (*observer)(key);
}

UserDefaults::Batch::Batch(UserDefaults &d) : m_defaults(d)
{
    QMutexLocker lock(&d.m_mutex);
    ++d.m_batchDepth;
}

UserDefaults::Batch::~Batch()
{
    {
        QMutexLocker lock(&m_defaults.m_mutex);
        if (--m_defaults.m_batchDepth == 0 && m_defaults.m_dirty)
            m_defaults.writeLocked();
    }
    m_defaults.reportWriteFailure();
    m_defaults.reportNotices();
}

bool UserDefaults::synchronize()
{
    bool written = true;
    {
        QMutexLocker lock(&m_mutex);
        if (m_dirty)
            written = writeLocked();
    }
    reportWriteFailure();
    reportNotices();
    return written;
}

int UserDefaults::writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

QStringList UserDefaults::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&m_mutex);
    return m_values;
}
