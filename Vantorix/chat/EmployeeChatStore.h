#pragma once
// The user's AI employees and each employee's chat thread, loaded from the
// store folder when the store is made and written back after every change:
// "employees.json" (a pretty-printed array of employee records, keys in the
// record's order) and "threads/<id>.json" (a compact array of {"role",
// "content"}, oldest first, at most 50 messages).
//
// Writes wait 0.25 s on the scheduler, a newer change replacing the waiting
// one (a growing reply's keeps its place), then run on one persistence
// thread of the store's own, each on a copy taken when it starts, written aside and moved into place (user-only).
// flush() writes what still waits and returns when every write has landed (the
// program calls it at quit). A file that cannot be read or decoded is renamed
// "<name>.corrupt-<time>" before anything is written over it, so the user's
// data is never lost to a later write. Main thread only.

#include "chat/AIEmployee.h"

#include "foundation/ChatMessage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <optional>

class Clock;
class Scheduler;

class EmployeeChatStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxStoredMessagesPerThread = 50;
    // A stored thread holds at most this many bytes of text (UTF-8): the
    // oldest messages go first, a longer last one is cut.
    static constexpr qsizetype kMaxStoredThreadBytes = 2 * 1024 * 1024;
    static constexpr qint64 kPersistDelayMs = 250;
    static inline const QString kEmployeesFileName = QStringLiteral("employees.json");
    static inline const QString kThreadsDirectoryName = QStringLiteral("threads");

    // folder: the store folder (the application's support folder); empty:
    // nothing is read or written. Loads both files now.
    EmployeeChatStore(QString folder, Scheduler &scheduler, Clock &clock, QObject *parent = nullptr);
    // Writes what still waits.
    ~EmployeeChatStore() override;

    const QList<AIEmployee> &employees() const { return m_employees; }
    // Replaces the list (the views add, remove and edit employees this way);
    // call saveEmployees() to write it.
    void setEmployees(const QList<AIEmployee> &employees);
    const QHash<QString, QList<ChatMessage>> &threads() const { return m_threads; }
    std::optional<QString> selectedEmployeeId() const { return m_selectedEmployeeId; }
    void setSelectedEmployeeId(const std::optional<QString> &id);
    // The selected employee; else the first; none without employees.
    std::optional<AIEmployee> selectedEmployee() const;

    QList<ChatMessage> messages(const QString &employeeId) const;
    // Keeps the newest 50, stamps the employee's latest message time from the
    // newest user or assistant message, and writes both files.
    void setMessages(const QList<ChatMessage> &messages, const QString &employeeId);
    // A reply that grows: the text joins the end of the message in place
    // (messageGrew, not threadsChanged), and the thread is written as by
    // setMessages. False when the thread holds no such message. A thread that
    // would pass its size is cut by setMessages' rule (threadsChanged).
    bool appendToMessage(const QString &employeeId, const QUuid &messageId, const QString &text);
    // A message of the thread, looked for from the newest; none when gone.
    std::optional<ChatMessage> message(const QString &employeeId, const QUuid &messageId) const;
    void markRead(const QString &employeeId);
    void setStatus(EmployeeStatus status, const QString &employeeId);
    // Schedules the debounced write of the employees file.
    void saveEmployees();
    // Writes every waiting write now and waits until all have landed.
    void flush();

    QString folder() const { return m_folder; }
    // How many writes have been handed to the persistence thread.
    int writeCount() const { return m_writeCount; }
    QString threadFilePath(const QString &employeeId) const;

Q_SIGNALS:
    void employeesChanged();
    void threadsChanged();
    // Only this message's text grew (appendToMessage).
    void messageGrew(const QString &employeeId, const QUuid &messageId);
    void selectedEmployeeIdChanged();

private:
    struct Waiting {
        quint64 timer = 0;
        std::function<void()> write;
        // Set: makes the write when it starts (from the state then).
        std::function<std::function<void()>()> prepare;
    };
    void load();
    void loadEmployees();
    void loadThreads();
    bool ensureFolders() const;
    void setAside(const QString &path) const;
    void schedule(const QString &key, std::function<void()> write);
    void runNow(const QString &key);
    // The thread's write, from the thread as it is when the write starts;
    // a waiting one is replaced unless `keepWaiting` (a growing reply is then
    // written at least every kPersistDelayMs, not only once it stops).
    void scheduleThreadWrite(const QString &employeeId, bool keepWaiting);

    QString m_folder;
    Scheduler &m_scheduler;
    Clock &m_clock;
    QList<AIEmployee> m_employees;
    QHash<QString, QList<ChatMessage>> m_threads;
    // The UTF-8 bytes of each thread's text, once counted.
    QHash<QString, qsizetype> m_threadBytes;
    std::optional<QString> m_selectedEmployeeId;
    // Waiting writes: the employees file under "", threads under "thread:<id>".
    QHash<QString, Waiting> m_waiting;
    int m_writeCount = 0;
    QThreadPool m_persistThread;
};

// The employees file's text: a pretty-printed array, members in record order.
QByteArray employeesFileText(const QList<AIEmployee> &employees);
// A thread file's text: a compact array of {"role", "content"}.
QByteArray threadFileText(const QList<ChatMessage> &messages);
