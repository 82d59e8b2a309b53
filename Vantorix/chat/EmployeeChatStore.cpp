#include "chat/EmployeeChatStore.h"

#include "platform/SaveFile.h"

#include "chat/ChatLogging.h"
#include "chat/EmployeeFileNames.h"

#include "foundation/FileLog.h"
#include "foundation/StrictJson.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// The employees and one employee's thread: far less than this.
constexpr qint64 kMostStoreFileBytes = 64 * 1024 * 1024;

const QString kEmployeesWriteKey = QString();

QString threadWriteKey(const QString &employeeId)
{
    return QStringLiteral("thread:") + employeeId;
}

QByteArray compactJsonValue(const QJsonValue &value)
{
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// Written aside and moved into place, then made user-only; false with the reason.
bool writeStoreFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!savefile::commitWhole(file, bytes)) {
        *error = file.errorString();
        return false;
    }
    Paths::makePrivateFile(path);
    return true;
}

} // namespace

QByteArray employeesFileText(const QList<AIEmployee> &employees)
{
    if (employees.isEmpty())
        return "[\n]\n";
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < employees.size(); ++i) {
        const QJsonObject object = employees.at(i).toJson();
        out += "    {\n";
        QList<QByteArray> members;
        for (const QString &key : AIEmployee::jsonKeyOrder()) {
            if (!object.contains(key))
                continue;
            members << "        " + compactJsonValue(key) + ": " + compactJsonValue(object.value(key));
        }
        out += members.join(",\n") + "\n    }";
        out += i + 1 < employees.size() ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

QByteArray threadFileText(const QList<ChatMessage> &messages)
{
    QJsonArray array;
    for (const ChatMessage &m : messages)
        array.append(m.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

EmployeeChatStore::EmployeeChatStore(QString folder, Scheduler &scheduler, Clock &clock, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_scheduler(scheduler), m_clock(clock)
{
    // One thread, so writes land in the order they became due.
    m_persistThread.setMaxThreadCount(1);
    m_persistThread.setObjectName(QStringLiteral("EmployeeChatStore persistence"));
    load();
}

EmployeeChatStore::~EmployeeChatStore()
{
    flush();
}

bool EmployeeChatStore::ensureFolders() const
{
    if (m_folder.isEmpty())
        return false;
    // A failure shows in the write that follows.
    Paths::makePrivateFolder(m_folder);
    Paths::makePrivateFolder(QDir(m_folder).filePath(kThreadsDirectoryName));
    return true;
}

void EmployeeChatStore::setAside(const QString &path) const
{
    const QString aside = path + QStringLiteral(".corrupt-")
        + m_clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (QFile::rename(path, aside))
        qCWarning(lcChat).noquote() << "[EmployeeChatStore] Unreadable" << QFileInfo(path).fileName() << "kept as"
                                    << QFileInfo(aside).fileName();
    else
        qCWarning(lcChat).noquote() << "[EmployeeChatStore] Unreadable" << QFileInfo(path).fileName()
                                    << "could not be set aside; it will be replaced";
}

void EmployeeChatStore::load()
{
    loadEmployees();
    loadThreads();
}

void EmployeeChatStore::loadEmployees()
{
    bool useRoster = true;
    if (ensureFolders()) {
        const QString path = QDir(m_folder).filePath(kEmployeesFileName);
        const regularfile::Read file = regularfile::read(path, kMostStoreFileBytes);
        if (file.refusal != regularfile::Refusal::Missing) {
            QList<AIEmployee> loaded;
            bool readable = bool(file);
            if (!readable)
                verboseLog(QStringLiteral("[EmployeeChatStore] Employees file unreadable: %1").arg(file.reason));
            if (readable) {
                try {
                    loaded = json::Reader::decodeList<AIEmployee>(json::parseArray(*file.bytes),
                                                                  QStringLiteral("employees"));
                } catch (const json::DecodingError &error) {
                    verboseLog(
                        QStringLiteral("[EmployeeChatStore] Employees file unreadable: %1").arg(error.message()));
                    readable = false;
                }
            }
            if (!readable)
                setAside(path);
            else if (!loaded.isEmpty()) {
                m_employees = loaded;
                useRoster = false;
            }
        }
    }
    if (useRoster) {
        m_employees = AIEmployee::defaultRoster();
        saveEmployees();
    }
}

void EmployeeChatStore::loadThreads()
{
    if (m_folder.isEmpty())
        return;
    const QDir threads(QDir(m_folder).filePath(kThreadsDirectoryName));
    const QFileInfoList entries = threads.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() != QLatin1String("json"))
            continue;
        const QString id = employeefiles::employeeIdFromStem(entry.completeBaseName());
        const regularfile::Read file = regularfile::read(entry.filePath(), kMostStoreFileBytes);
        if (!file) {
            if (file.refusal != regularfile::Refusal::Missing) {
                verboseLog(QStringLiteral("[EmployeeChatStore] Thread file %1 unreadable: %2")
                               .arg(entry.fileName(), file.reason));
                setAside(entry.filePath());
            }
            continue;
        }
        try {
            m_threads.insert(
                id, json::Reader::decodeList<ChatMessage>(json::parseArray(*file.bytes), QStringLiteral("thread")));
            m_threadBytes.remove(id);
        } catch (const json::DecodingError &error) {
            verboseLog(QStringLiteral("[EmployeeChatStore] Thread file %1 unreadable: %2")
                           .arg(entry.fileName(), error.message()));
            setAside(entry.filePath());
        }
    }
}

void EmployeeChatStore::setEmployees(const QList<AIEmployee> &employees)
{
    m_employees = employees;
    Q_EMIT employeesChanged();
}

void EmployeeChatStore::setSelectedEmployeeId(const std::optional<QString> &id)
{
    if (m_selectedEmployeeId == id)
        return;
    m_selectedEmployeeId = id;
    Q_EMIT selectedEmployeeIdChanged();
}

std::optional<AIEmployee> EmployeeChatStore::selectedEmployee() const
{
    if (m_selectedEmployeeId)
        for (const AIEmployee &e : m_employees)
            if (e.id == *m_selectedEmployeeId)
                return e;
    if (m_employees.isEmpty())
        return std::nullopt;
    return m_employees.first();
}

QList<ChatMessage> EmployeeChatStore::messages(const QString &employeeId) const
{
    return m_threads.value(employeeId);
}

void EmployeeChatStore::setMessages(const QList<ChatMessage> &messages, const QString &employeeId)
{
    QList<ChatMessage> kept;
    qsizetype room = kMaxStoredThreadBytes;
    for (auto it = messages.crbegin(); it != messages.crend() && kept.size() < kMaxStoredMessagesPerThread; ++it) {
        const QByteArray text = it->content.toUtf8();
        if (text.size() > room && !kept.isEmpty())
            break;
        ChatMessage m = *it;
        if (text.size() > room)
            m.content = QString::fromUtf8(text.left(room)).chopped(1); // no half character at the cut
        room -= qMin(room, text.size());
        kept.prepend(m);
    }
    m_threads.insert(employeeId, kept);
    m_threadBytes.insert(employeeId, kMaxStoredThreadBytes - room);
    Q_EMIT threadsChanged();
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (it->role != QLatin1String("assistant") && it->role != QLatin1String("user"))
            continue;
        for (AIEmployee &e : m_employees) {
            if (e.id != employeeId)
                continue;
            // A reply that grows keeps its time: nothing changed for the employee.
            if (e.lastMessageAt != it->timestamp) {
                e.lastMessageAt = it->timestamp;
                Q_EMIT employeesChanged();
                saveEmployees();
            }
            break;
        }
        break;
    }
    scheduleThreadWrite(employeeId, false);
}

bool EmployeeChatStore::appendToMessage(const QString &employeeId, const QUuid &messageId, const QString &text)
{
    const auto thread = m_threads.find(employeeId);
    if (thread == m_threads.end())
        return false;
    // A growing reply is the newest message, or nearly.
    qsizetype index = thread->size() - 1;
    while (index >= 0 && thread->at(index).id != messageId)
        --index;
    if (index < 0)
        return false;
    auto bytes = m_threadBytes.find(employeeId);
    if (bytes == m_threadBytes.end()) {
        qsizetype counted = 0;
        for (const ChatMessage &m : *thread)
            counted += m.content.toUtf8().size();
        bytes = m_threadBytes.insert(employeeId, counted);
    }
    const qsizetype added = QStringView(text).toUtf8().size();
    if (*bytes + added > kMaxStoredThreadBytes) {
        QList<ChatMessage> messages = *thread;
        messages[index].content += text;
        setMessages(messages, employeeId);
        return true;
    }
    (*thread)[index].content += text;
    *bytes += added;
    Q_EMIT messageGrew(employeeId, messageId);
    scheduleThreadWrite(employeeId, true);
    return true;
}

std::optional<ChatMessage> EmployeeChatStore::message(const QString &employeeId, const QUuid &messageId) const
{
    const auto thread = m_threads.constFind(employeeId);
    if (thread == m_threads.constEnd())
        return std::nullopt;
    for (auto it = thread->crbegin(); it != thread->crend(); ++it)
        if (it->id == messageId)
            return *it;
    return std::nullopt;
}

void EmployeeChatStore::scheduleThreadWrite(const QString &employeeId, bool keepWaiting)
{
    if (!ensureFolders())
        return;
    const QString key = threadWriteKey(employeeId);
    if (keepWaiting && m_waiting.contains(key))
        return;
    schedule(key, {});
    // The copy is taken when the write starts and its file text made on the
    // writing thread, once per write, not at every change of a growing reply.
    m_waiting[key].prepare = [this, employeeId]() -> std::function<void()> {
        const QString path = threadFilePath(employeeId);
        const QList<ChatMessage> kept = m_threads.value(employeeId);
        return [path, kept, employeeId] {
            const QByteArray text = threadFileText(kept);
            QString error;
            if (!writeStoreFile(path, text, &error))
                verboseLog(
                    QStringLiteral("[EmployeeChatStore] Failed to persist thread for %1: %2").arg(employeeId, error));
        };
    };
}

void EmployeeChatStore::markRead(const QString &employeeId)
{
    for (AIEmployee &e : m_employees) {
        if (e.id != employeeId)
            continue;
        e.unreadCount = 0;
        Q_EMIT employeesChanged();
        saveEmployees();
        return;
    }
}

void EmployeeChatStore::setStatus(EmployeeStatus status, const QString &employeeId)
{
    for (AIEmployee &e : m_employees) {
        if (e.id != employeeId)
            continue;
        e.status = status;
        Q_EMIT employeesChanged();
        saveEmployees();
        return;
    }
}

void EmployeeChatStore::saveEmployees()
{
    if (!ensureFolders())
        return;
    const QString path = QDir(m_folder).filePath(kEmployeesFileName);
    const QByteArray text = employeesFileText(m_employees);
    schedule(kEmployeesWriteKey, [path, text] {
        QString error;
        if (!writeStoreFile(path, text, &error))
            verboseLog(QStringLiteral("[EmployeeChatStore] Failed to persist employees: %1").arg(error));
    });
}

QString EmployeeChatStore::threadFilePath(const QString &employeeId) const
{
    return QDir(QDir(m_folder).filePath(kThreadsDirectoryName))
        .filePath(employeefiles::fileStem(employeeId) + QStringLiteral(".json"));
}

void EmployeeChatStore::schedule(const QString &key, std::function<void()> write)
{
    auto it = m_waiting.find(key);
    if (it != m_waiting.end())
        m_scheduler.cancel(it->timer);
    Waiting waiting;
    waiting.write = std::move(write);
    waiting.timer = m_scheduler.schedule(kPersistDelayMs, this, [this, key] { runNow(key); });
    m_waiting.insert(key, std::move(waiting));
}

void EmployeeChatStore::runNow(const QString &key)
{
    auto it = m_waiting.find(key);
    if (it == m_waiting.end())
        return;
    std::function<void()> write = it->prepare ? it->prepare() : std::move(it->write);
    m_waiting.erase(it);
    ++m_writeCount;
    m_persistThread.start(std::move(write));
}

void EmployeeChatStore::flush()
{
    const QStringList keys = m_waiting.keys();
    for (const QString &key : keys) {
        m_scheduler.cancel(m_waiting.value(key).timer);
        runNow(key);
    }
    m_persistThread.waitForDone();
}
#include "moc_EmployeeChatStore.cpp"
