#include "foundation/FileLog.h"

#include "platform/LinkedPath.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> verboseSwitch{false};

// Confined to the writer thread.
struct LogFileState {
    int fd = -1;
};

bool handleMatchesPath(int fd, const QByteArray &path)
{
    struct stat byHandle {};
    struct stat byPath {};
    if (::fstat(fd, &byHandle) != 0 || ::stat(path.constData(), &byPath) != 0)
        return false;
    return byHandle.st_dev == byPath.st_dev && byHandle.st_ino == byPath.st_ino;
}

void writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // failure ignored: the line is lost
        p += n;
        left -= n;
    }
}

// The line as written: one overly long (a whole take in a verbose line)
// is cut, so that it can neither fill the log nor push out what came before.
QString cappedLine(const QString &message)
{
    if (message.size() <= filelog::kLineLimit)
        return message;
    qsizetype cut = filelog::kLineLimit;
    if (message.at(cut - 1).isHighSurrogate())
        --cut;
    return message.left(cut) + QChar(0x2026);
}

int openLogFile(const QByteArray &path)
{
    // Verbose lines can hold dictated text: the log is the user's alone,
    // also when an earlier version left it readable by others. A link to a
    // file not the user's is set aside first, never written through.
    if (!linkedpath::settleForWriting(QFile::decodeName(path)).writable)
        return -1;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd); // a FIFO or a device in the log's place is never written to (nor waited for)
        return -1;
    }
    (void)::fchmod(fd, 0600);
    ::lseek(fd, 0, SEEK_END);
    return fd;
}

void appendLogLine(LogFileState &state, const QString &message)
{
    const QByteArray path = QFile::encodeName(filelog::logFileURL());

    if (state.fd >= 0 && !handleMatchesPath(state.fd, path)) {
        ::close(state.fd);
        state.fd = -1;
    }
    if (state.fd < 0) {
        state.fd = openLogFile(path);
        if (state.fd < 0)
            return;
    }

    const off_t offset = ::lseek(state.fd, 0, SEEK_CUR);
    if (offset >= 0 && offset > filelog::kSizeLimit) {
        // The full log becomes the previous one ("vantorix.log.1", replacing
        // the one before) and a new one starts; where it cannot be renamed,
        // it is emptied (failures ignored).
        ::close(state.fd);
        state.fd = -1;
        const QByteArray previous = path + ".1";
        if (::rename(path.constData(), previous.constData()) == 0)
            state.fd = openLogFile(path);
        if (state.fd < 0) {
            state.fd = openLogFile(path);
            if (state.fd < 0)
                return;
            (void)::ftruncate(state.fd, 0);
            ::lseek(state.fd, 0, SEEK_SET);
        }
    }

    const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    // Escaped before it is cut, so the escapes count towards the line's length.
    const QString line = cappedLine(filelog::escaped(message.left(filelog::kLineLimit + 1)));
    writeAll(state.fd, (stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
}

// One dedicated writer thread, created on first use and kept for the process.
class LogQueue {
public:
    static LogQueue &instance()
    {
        static LogQueue *queue = new LogQueue; // never released: lines may come at exit
        return *queue;
    }

    void enqueue(QString message)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(message));
            ++m_enqueued;
        }
        m_wake.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        const quint64 target = m_enqueued;
        m_done.wait(lock, [&] { return m_written >= target; });
    }

private:
    LogQueue()
    {
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        LogFileState state;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_pending.empty(); });
            while (!m_pending.empty()) {
                QString message = std::move(m_pending.front());
                m_pending.pop_front();
                lock.unlock();
                appendLogLine(state, message);
                lock.lock();
                ++m_written;
            }
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<QString> m_pending;
    quint64 m_enqueued = 0;
    quint64 m_written = 0;
};

} // namespace

void fileLog(const QString &message)
{
    LogQueue::instance().enqueue(message);
}

bool verboseLoggingEnabled()
{
    return verboseSwitch.load(std::memory_order_relaxed);
}

void setVerboseLoggingEnabled(bool on)
{
    verboseSwitch.store(on, std::memory_order_relaxed);
}

void writeVerboseLine(const QString &message)
{
    // The console is a terminal as much as the file is.
    qInfo("%s", qUtf8Printable(filelog::escaped(message)));
    fileLog(message);
}

namespace filelog {

QString escaped(const QString &text)
{
    const auto isControl = [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!isControl(c)) {
            out.append(c);
            continue;
        }
        switch (c.unicode()) {
        case '\n':
            out.append(QLatin1String("\\n"));
            break;
        case '\r':
            out.append(QLatin1String("\\r"));
            break;
        case '\t':
            out.append(QLatin1String("\\t"));
            break;
        default:
            if (c.unicode() < 0x80)
                out.append(QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
            else
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
    }
    return out;
}

QString logFileURL()
{
    const QString folder = Paths::logs();
    Paths::makePrivateFolder(folder);
    return folder + QStringLiteral("/vantorix.log");
}

void flush()
{
    LogQueue::instance().flush();
}

} // namespace filelog
