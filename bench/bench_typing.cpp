// Typing into windows that are not on the accessibility bus: a 200-character
// take handed to the program's paste entry (`DictationPasteEntry::paste`,
// default settings) until its last character has arrived, against
// `xdotool type --delay 0` of the same text into the same window, alternating,
// in a Tk entry (`bench/tk_field_helper.py`) and in an xterm
// (`bench/xterm_sink.py` in raw mode). The time of arrival is the window's
// own: the helpers write down when each change reaches them.
//
// Run under a virtual desktop with an accessibility bus:
//   tests/Vantorix/insertion/with_desktop.sh build/bench/bench_typing [rounds]

#include "insertion/AppSettings.h"
#include "insertion/DictationPasteController.h"
#include "insertion/DictationPasteEntry.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/QtPasteboard.h"
#include "platform/desktop/linux/XTestKeySender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

qint64 typingNowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void typingSettle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double typingMedian(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// A window that tells when its text has grown to a length.
class TypingWindow {
public:
    virtual ~TypingWindow() = default;
    virtual bool start() = 0;
    virtual qint64 pid() const = 0;
    // Makes the window ready for the next text (the Tk entry is emptied).
    virtual void reset() = 0;
    // The time the window held `length` more characters than at reset(); 0
    // when it did not within the time-out.
    virtual qint64 grewBy(qsizetype length, int timeoutMs) = 0;
};

class TkTypingWindow : public TypingWindow {
public:
    bool start() override
    {
        m_p.start(QStringLiteral("python3"), {QStringLiteral(VANTORIX_TK_HELPER)});
        if (!m_p.waitForStarted(5000))
            return false;
        const QByteArray line = readLine(10000);
        m_pid = line.mid(6).toLongLong();
        m_p.write("watch\n");
        return line.startsWith("ready") && readLine(5000) == "ok";
    }
    qint64 pid() const override { return m_pid; }
    void reset() override
    {
        m_p.write("clear\n");
        for (QByteArray l = readLine(5000); !l.isEmpty() && l != "ok"; l = readLine(5000)) {}
    }
    qint64 grewBy(qsizetype length, int timeoutMs) override
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QList<QByteArray> words = readLine(int(timeoutMs - t.elapsed())).split(' ');
            if (words.value(0) == "changed" && QUrl::fromPercentEncoding(words.value(2)).size() >= length)
                return words.value(1).toLongLong();
        }
        return 0;
    }
    ~TkTypingWindow() override
    {
        m_p.write("quit\n");
        m_p.waitForFinished(2000);
    }

private:
    QByteArray readLine(int timeoutMs)
    {
        if (!m_p.canReadLine()) {
            QEventLoop loop;
            QObject::connect(&m_p, &QProcess::readyReadStandardOutput, &loop, [&] {
                if (m_p.canReadLine())
                    loop.quit();
            });
            QTimer::singleShot(std::max(1, timeoutMs), &loop, &QEventLoop::quit);
            loop.exec();
        }
        return m_p.readLine().trimmed();
    }
    QProcess m_p;
    qint64 m_pid = 0;
};

class XtermTypingWindow : public TypingWindow {
public:
    bool start() override
    {
        m_file.setFileName(m_dir.filePath(QStringLiteral("sink")));
        m_p.start(
            QStringLiteral("xterm"),
            {QStringLiteral("-e"), QStringLiteral("python3"), QStringLiteral(VANTORIX_XTERM_SINK), m_file.fileName()});
        if (!m_p.waitForStarted(5000))
            return false;
        for (int i = 0; i < 1000 && !m_file.isOpen(); ++i) {
            if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                typingSettle(10);
        }
        return m_file.isOpen() && nextLine(10000) == "ready";
    }
    qint64 pid() const override { return m_p.processId(); }
    void reset() override
    {
        // Whatever arrived since counts as the start of the next text.
        for (QByteArray l = nextLine(200); !l.isEmpty(); l = nextLine(200))
            m_base = l.split(' ').value(2).toLongLong();
    }
    qint64 grewBy(qsizetype length, int timeoutMs) override
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QList<QByteArray> words = nextLine(int(timeoutMs - t.elapsed())).split(' ');
            if (words.value(0) == "changed" && words.value(2).toLongLong() - m_base >= length) {
                m_base = words.value(2).toLongLong();
                return words.value(1).toLongLong();
            }
        }
        return 0;
    }
    ~XtermTypingWindow() override
    {
        m_p.kill();
        m_p.waitForFinished(2000);
    }

private:
    // The next line the sink wrote (polled: the sink notes its own time).
    QByteArray nextLine(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            m_pending += m_file.readAll();
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_pending.left(end).trimmed();
                m_pending.remove(0, end + 1);
                return line;
            }
            if (t.elapsed() >= timeoutMs)
                return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
    }
    QByteArray m_pending;
    QTemporaryDir m_dir;
    QFile m_file;
    QProcess m_p;
    qint64 m_base = 0;
};

struct TypingBench {
    SystemClock clock;
    QtScheduler scheduler;
    LinuxFrontmostApplication frontmost;
    LinuxAccessibility accessibility;
    XTestKeySender keys;
    QtPasteboard pasteboard;
    UserDefaults defaults;
    AppSettings settings{defaults};
    int rounds = 15;

    static QString take()
    {
        QString text;
        const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog and then it went home ");
        while (text.size() < 200)
            text += words;
        return text.left(199) + QLatin1Char('x');
    }

    // Milliseconds from act() to the window's last character, or -1.
    static double untilTyped(TypingWindow &w, const QString &text, const std::function<void()> &act)
    {
        w.reset();
        const qint64 start = typingNowNs();
        act();
        const qint64 landed = w.grewBy(text.size(), 10000);
        return landed > 0 ? (landed - start) / 1e6 : -1;
    }

    void measure(TypingWindow &w, const char *name)
    {
        const QString text = take();
        QList<double> ours, xdotool;
        int missed = 0;
        for (int i = 0; i < rounds; ++i) {
            const double x = untilTyped(w, text, [&] {
                QProcess::startDetached(QStringLiteral("xdotool"),
                                        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"),
                                         QStringLiteral("--"), text});
            });
            typingSettle(300);
            // A fresh controller each round: the text typed before is not
            // taken for the start of this one (no space put in front).
            DictationPasteController controller{
                {accessibility, frontmost, keys, pasteboard, clock, scheduler, QCoreApplication::applicationPid()}};
            DictationPasteEntry entry{{controller, frontmost, accessibility, keys, pasteboard, clock, scheduler,
                                       settings, QCoreApplication::applicationPid()},
                                      nullptr};
            const double o = untilTyped(w, text, [&] { entry.paste(text); });
            typingSettle(600);
            if (x < 0 || o < 0) {
                ++missed;
                continue;
            }
            ours << o;
            xdotool << x;
        }
        if (ours.isEmpty()) {
            std::printf("%s: the text never landed (%d rounds)\n", name, missed);
            return;
        }
        std::printf("%s: %lld characters, release to last character: ours median %.2f ms, xdotool type --delay 0 "
                    "median %.2f ms, ratio %.2f over %lld rounds (%d missed)\n",
                    name, qint64(text.size()), typingMedian(ours), typingMedian(xdotool),
                    typingMedian(ours) / typingMedian(xdotool), qint64(ours.size()), missed);
    }

    int run()
    {
        if (!accessibility.waitForProbe(10000) || !accessibility.isTrusted() || !frontmost.isAvailable()) {
            std::printf("needs an X display and an accessibility bus (run under with_desktop.sh)\n");
            return 1;
        }
        {
            TkTypingWindow tk;
            if (!tk.start())
                return 2;
            measure(tk, "Tk entry");
        }
        {
            XtermTypingWindow xterm;
            if (!xterm.start())
                return 3;
            // A bare X server gives the new window no focus: its pointer does.
            typingSettle(500);
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("xterm")});
            search.waitForFinished(5000);
            const QString window = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window});
            typingSettle(300);
            measure(xterm, "xterm");
        }
        return 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TypingBench bench;
    if (argc > 1)
        bench.rounds = std::max(1, std::atoi(argv[1]));
    return bench.run();
}
