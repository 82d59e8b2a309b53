// Text insertion on a real desktop: the cost of a focus-tracking tick while
// the focus stays put (our CPU, memory over 36,000 ticks), the time from an
// insertion request to its confirmation, by AT-SPI and by the paste key, and
// release to text (a finished take handed to the program's paste entry until
// its text is in the field) as a ratio to a bare clipboard write plus one
// XTest Ctrl+V (Ctrl+Shift+V in a terminal) of the same text into the same
// window; for the windows that get typed keys also against the same keys
// typed through XTest without any check (the window's own cost of the keys);
// and, read back over the accessibility bus for both paths alike, a GTK 4 text
// view (GNOME Text Editor) and a rich-text field of a Chromium page.
//
// Run under a virtual desktop with an accessibility bus:
//   tests/Vantorix/insertion/with_desktop.sh build/bench/bench_insertion [ticks] [rounds]

#include "ProcessStatus.h"

#include "insertion/AppSettings.h"
#include "insertion/DictationPasteController.h"
#include "insertion/DictationPasteEntry.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/OnDemandInputEventMonitor.h"
#include "platform/desktop/linux/XInputEventMonitor.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/QtPasteboard.h"
#include "platform/desktop/linux/XcbPasteRequests.h"
#include "platform/desktop/linux/XTestKeySender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Another application with one text field, talked to line by line: the Qt
// field helper, or the Tk one (which shows nothing on the accessibility bus).
// Once watched, the helper tells each change of the field's text itself, with
// the monotonic clock's time of the change, so nothing asks it while the text
// is on its way (asking would keep its event loop busy, and the paths differ
// in how much they need that loop).
struct Helper {
    QProcess p;
    qint64 pid = 0;
    bool tk = false;
    // The field's text at the last change told (for a round that missed).
    QString lastSeen;
    bool start(const QString &cls)
    {
        p.start(QStringLiteral(VANTORIX_FIELD_HELPER), {QStringLiteral("--class"), cls});
        return ready();
    }
    // `pastes` false: a Tk entry whose paste key is unbound (Ctrl+V does
    // nothing there).
    bool startTk(bool pastes = true)
    {
        tk = true;
        QStringList args{QStringLiteral(VANTORIX_TK_HELPER)};
        if (!pastes)
            args << QStringLiteral("--no-paste");
        p.start(QStringLiteral("python3"), args);
        return ready();
    }
    bool ready()
    {
        if (!p.waitForStarted(5000))
            return false;
        const QByteArray line = readLine(10000);
        pid = line.mid(6).toLongLong();
        if (!line.startsWith("ready"))
            return false;
        p.write(tk ? "watch\n" : "watch line\n");
        return readReply(5000) == "ok";
    }
    // The next line, waiting without spinning: the wait runs this process's
    // event loop (the helper may be asking it for the clipboard).
    QByteArray readLine(int timeoutMs)
    {
        if (!p.canReadLine()) {
            QEventLoop loop;
            QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
                if (p.canReadLine())
                    loop.quit();
            });
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return p.readLine().trimmed();
    }
    // The next answer to a command, passing over change reports.
    QByteArray readReply(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const QByteArray line = readLine(int(std::max<qint64>(1, timeoutMs - t.elapsed())));
            if (!line.startsWith("changed ") || t.elapsed() >= timeoutMs)
                return line;
        }
    }
    // The time of the first change that leaves the field holding `text`, or
    // 0 when none comes within the time-out.
    qint64 changedTo(const QString &text, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QList<QByteArray> words = readLine(int(std::max<qint64>(1, timeoutMs - t.elapsed()))).split(' ');
            if (words.value(0) == "changed")
                lastSeen = QUrl::fromPercentEncoding(words.value(2));
            if (words.value(0) == "changed" && QUrl::fromPercentEncoding(words.value(2)) == text)
                return words.value(1).toLongLong();
        }
        return 0;
    }
    void clear()
    {
        p.write(tk ? "clear\n" : "set line \n");
        readReply(5000);
    }
    ~Helper()
    {
        p.write("quit\n");
        p.waitForFinished(2000);
    }
};

// A terminal whose program (bench/xterm_sink.py) puts it in raw mode and
// writes, for every read, the monotonic clock's time and the number of bytes
// arrived so far to a file, which this process reads: nothing asks the
// terminal anything while the text is on its way.
struct TerminalSink {
    QProcess p;
    QTemporaryDir dir;
    QFile file;
    QByteArray pending;
    qint64 pid = 0;
    qint64 total = 0;
    qint64 base = 0;
    QString lastSeen; // the byte count at the last read, for a round that missed
    bool start(const QString &terminal)
    {
        const QString path = dir.filePath(QStringLiteral("sink"));
        // A terminal whose screen is read back shows what arrives, as a shell does.
        const QString sink = QStringLiteral("python3 %1 %2 echo").arg(QStringLiteral(VANTORIX_XTERM_SINK), path);
        if (terminal == QLatin1String("lxterminal"))
            p.start(terminal, {QStringLiteral("--no-remote"), QStringLiteral("--command=") + sink});
        else
            p.start(terminal,
                    {QStringLiteral("-e"), QStringLiteral("python3"), QStringLiteral(VANTORIX_XTERM_SINK), path});
        if (!p.waitForStarted(5000))
            return false;
        pid = p.processId();
        file.setFileName(path);
        QElapsedTimer t;
        t.start();
        while (!file.isOpen() && t.elapsed() < 20000) {
            if (!file.open(QIODevice::ReadOnly))
                wait(10);
        }
        bool ready = false;
        while (!ready && t.elapsed() < 20000) {
            pending += file.readAll();
            ready = pending.startsWith("ready\n");
            if (!ready)
                wait(10);
        }
        if (!ready)
            return false;
        pending.remove(0, 6);
        // No window manager on this desktop: the terminal's window is given
        // the keyboard focus, as a click would.
        const QString window = run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(pid)})
                                   .split(QLatin1Char('\n'))
                                   .value(0);
        run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        return !window.isEmpty();
    }
    static QString run(const QStringList &arguments)
    {
        QProcess x;
        x.start(QStringLiteral("xdotool"), arguments);
        x.waitForFinished(10000);
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    }
    static void wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The time of the read that brought the byte count to `wanted`, 0 when
    // none did (yet); keeps the count of the last read.
    qint64 readTo(qint64 wanted)
    {
        pending += file.readAll();
        qint64 at = 0;
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(nl).split(' ');
            pending.remove(0, nl + 1);
            if (words.value(0) != "changed")
                continue;
            total = words.value(2).toLongLong();
            lastSeen = QString::number(total - base);
            if (total == wanted && at == 0)
                at = words.value(1).toLongLong();
        }
        return at;
    }
    void clear() { readTo(-1), base = total; }
    qint64 changedTo(const QString &text, int timeoutMs)
    {
        const qint64 wanted = base + text.toUtf8().size();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (const qint64 at = readTo(wanted))
                return at;
            if (total > wanted)
                return 0;
            wait(1);
        }
        return 0;
    }
    ~TerminalSink()
    {
        p.kill();
        p.waitForFinished(2000);
    }
};

// A window that tells nothing itself (GNOME Text Editor, a GTK 4 text view;
// Chromium's rich-text field): its focused text is read over the
// accessibility bus in a loop until it holds the text, for both paths alike
// (each reading asks the window, so both are stretched the same way).
struct AccessibleWindow {
    QProcess p;
    QTemporaryDir dir;
    LinuxAccessibility &accessibility;
    XTestKeySender &keys;
    qint64 pid = 0;
    ElementRef element;
    QString lastSeen;
    AccessibleWindow(LinuxAccessibility &a, XTestKeySender &k) : accessibility(a), keys(k) {}

    bool start(const QString &program, const QStringList &arguments)
    {
        // Chromium joins the accessibility bus only where the desktop says it
        // is on, as a desktop with a screen reader does.
        QProcess::execute(QStringLiteral("dbus-send"),
                          {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                           QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
                           QStringLiteral("variant:boolean:true")});
        p.start(program, arguments);
        if (!p.waitForStarted(5000))
            return false;
        pid = p.processId();
        QElapsedTimer t;
        t.start();
        QString window;
        while (window.isEmpty() && t.elapsed() < 30000) {
            window = TerminalSink::run({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)})
                         .split(QLatin1Char('\n'))
                         .value(0);
            if (window.isEmpty())
                TerminalSink::wait(100);
        }
        if (window.isEmpty())
            return false;
        // No window manager on this desktop: the window is given the keyboard
        // focus, as a click would.
        TerminalSink::run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        while (t.elapsed() < 30000) {
            const FocusedReading r = QCoro::waitFor(accessibility.readFocused(pid, {}, 1000));
            // A rich-text field of a page has text but no editable text
            // interface; the page itself is no field.
            if (r.focused && r.focused->element && r.state.value && !r.state.role.startsWith(QLatin1String("document"))
                && r.state.role != QLatin1String("frame")) {
                element = r.focused->element;
                return true;
            }
            lastSeen = QStringLiteral("exposed %1, focused %2, role \"%3\"")
                           .arg(r.exposed)
                           .arg(bool(r.focused))
                           .arg(r.state.role);
            TerminalSink::wait(100);
        }
        std::printf("  %s: %s\n", qPrintable(program), qPrintable(lastSeen));
        return false;
    }
    std::optional<QString> text()
    {
        const ElementState st = QCoro::waitFor(accessibility.state(element, ElementState::Detail::Text, 1000));
        if (!st.value)
            return std::nullopt;
        // A text view ends its text with its last line's break.
        QString v = *st.value;
        while (v.endsWith(QLatin1Char('\n')))
            v.chop(1);
        return v;
    }
    void clear()
    {
        keys.pressCombination({QStringLiteral("Ctrl"), QStringLiteral("a")});
        keys.pressCombination({QStringLiteral("BackSpace")});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            const std::optional<QString> v = text();
            if (v && v->isEmpty())
                return;
            TerminalSink::wait(5);
        }
    }
    qint64 changedTo(const QString &wanted, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const std::optional<QString> v = text();
            if (v)
                lastSeen = *v;
            if (v && *v == wanted)
                return monotonicNs();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return 0;
    }
    ~AccessibleWindow()
    {
        p.kill();
        p.waitForFinished(2000);
    }
};

double quantile(QList<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[qsizetype(q * double(v.size() - 1) + 0.5)];
}

double median(const QList<double> &v)
{
    return quantile(v, 0.5);
}

struct Bench {
    SystemClock clock;
    QtScheduler scheduler;
    LinuxFrontmostApplication frontmost;
    LinuxAccessibility accessibility;
    XTestKeySender keys;
    QtPasteboard pasteboard;
    // Who asks for the clipboard's text, as the program sees it.
    XcbPasteRequests pasteRequests{clock};
    // The user's keys and clicks, watched as the program watches them.
    OnDemandInputEventMonitor userInput{[this]() -> std::unique_ptr<InputEventMonitor> {
        auto x = std::make_unique<XInputEventMonitor>(clock);
        if (!x->isAvailable())
            return nullptr;
        return x;
    }};
    DictationPasteController controller{{accessibility, frontmost, keys, pasteboard, clock, scheduler,
                                         QCoreApplication::applicationPid(), nullptr, nullptr, nullptr, &userInput,
                                         &pasteRequests}};

    bool remember(qint64 pid)
    {
        for (int i = 0; i < 200; ++i) {
            QCoro::waitFor(controller.rememberFocusedField(200));
            if (controller.lastTarget() && controller.lastTarget()->pid == pid)
                return true;
        }
        return false;
    }

    QList<double> insertions(int n, QString *method)
    {
        QList<double> times;
        for (int i = 0; i < n; ++i) {
            bool done = false;
            QElapsedTimer t;
            t.start();
            controller.enqueue({QStringLiteral("word "), controller.lastTarget(), false,
                                [&](const QString &m, const std::optional<QString> &) {
                                    times << t.nsecsElapsed() / 1e6;
                                    *method = m;
                                    done = true;
                                },
                                nullptr});
            while (!done || controller.isBusy())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return times;
    }

    // Milliseconds from act() until the helper's field holds text (as the
    // helper tells it, for every path the same way), or -1 when it does not
    // within 5 s.
    template<typename H>
    static double untilInField(H &h, const QString &text, const std::function<void()> &act)
    {
        h.clear();
        const qint64 start = monotonicNs();
        act();
        const qint64 landed = h.changedTo(text, 5000);
        return landed > 0 ? (landed - start) / 1e6 : -1;
    }

    // Release to text through the program's paste entry, against the bare
    // clipboard write and Ctrl+V (a terminal's Ctrl+Shift+V), alternating, n
    // rounds each.
    template<typename H>
    void releaseToText(H &h, const QString &name, int n, KeySender::Key bareKey = KeySender::Key::Paste,
                       bool bareTyping = false)
    {
        UserDefaults defaults;
        AppSettings settings{defaults};
        DictationPasteEntry entry{{controller, frontmost, accessibility, keys, pasteboard, clock, scheduler, settings,
                                   QCoreApplication::applicationPid()},
                                  nullptr};
        // Ends a sentence: a round's text then spaces none after it, whichever
        // path put it there last (the bare path's typing in xterm is a
        // program's keys like the user's, which the next text is spaced after).
        const QString text = QStringLiteral("the meeting moved to Thursday at ten.");
        QList<double> ours, bare;
        int missed = 0;
        QString lastMethod;
        QMap<QString, int> methods;
        const QMetaObject::Connection finished = QObject::connect(
            &controller, &DictationPasteController::insertionFinished, [&](const QString &m) {
                lastMethod = m;
                methods[m] += 1;
            });
        for (int i = 0; i < n; ++i) {
            const double b = untilInField(h, text, [&] {
                if (bareTyping) {
                    keys.type(text);
                    return;
                }
                pasteboard.writeTypedText(text);
                keys.press(bareKey);
            });
            const double o = untilInField(h, text, [&] { entry.paste(text); });
            // Let the entry's own verification and cue finish before the next round.
            QEventLoop settle;
            QTimer::singleShot(1600, &settle, &QEventLoop::quit);
            settle.exec();
            if (b < 0 || o < 0) {
                std::printf("  missed (%s): bare %.1f ms, ours %.1f ms (-1: never), method %s, last seen \"%s\"\n",
                            qPrintable(name), b, o, qPrintable(lastMethod), qPrintable(h.lastSeen));
                ++missed;
                continue;
            }
            bare << b;
            ours << o;
        }
        QObject::disconnect(finished);
        if (ours.isEmpty()) {
            std::printf("release to text (%s): the text never landed (%d rounds)\n", qPrintable(name), missed);
            return;
        }
        std::printf("release to text (%s): ours median %.2f ms (quartiles %.2f–%.2f), bare median "
                    "%.2f ms (%.2f–%.2f), ratio %.2f over %lld rounds (%d missed)\n",
                    qPrintable(name), median(ours), quantile(ours, 0.25), quantile(ours, 0.75), median(bare),
                    quantile(bare, 0.25), quantile(bare, 0.75), median(ours) / median(bare), qint64(ours.size()),
                    missed);
        QStringList told;
        for (auto it = methods.cbegin(); it != methods.cend(); ++it)
            told << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
        std::printf("  paths taken: %s\n", qPrintable(told.join(QStringLiteral(", "))));
    }

    // Milliseconds from an XTest Ctrl+V to the window's request for the
    // clipboard's text, as the program's filter of Qt's events sees it (its
    // clock, whole milliseconds), n rounds: what the controller's wait for
    // that request must cover.
    void pasteRequestDelay(Helper &h, const QString &name, int n)
    {
        const QString text = QStringLiteral("the meeting moved to Thursday at ten.");
        QList<double> delays;
        int unanswered = 0;
        for (int i = 0; i < n; ++i) {
            h.clear();
            pasteboard.writeTypedText(text);
            // Let a clipboard manager's or the window's questions about the
            // new owner pass first.
            QEventLoop settle;
            QTimer::singleShot(100, &settle, &QEventLoop::quit);
            settle.exec();
            const quint64 mark = pasteRequests.mark();
            const qint64 start = monotonicNs();
            const qint64 pressedMs = clock.monotonicMs();
            keys.press(KeySender::Key::Paste);
            double delay = -1;
            // Waiting as the controller does: the event loop runs, looked
            // at every millisecond.
            QEventLoop wait;
            QTimer poll;
            poll.setInterval(1);
            QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
                for (const PasteRequests::Request &q : pasteRequests.since(mark))
                    if (q.text && pasteRequests.isFromClientOf(q, h.pid, 0)) {
                        delay = double(q.atMs - pressedMs);
                        break;
                    }
                if (delay >= 0 || monotonicNs() - start > 2000000000LL)
                    wait.quit();
            });
            poll.start();
            wait.exec();
            if (delay < 0)
                ++unanswered;
            else
                delays << delay;
            h.changedTo(text, delay < 0 ? 10 : 2000);
        }
        if (delays.isEmpty()) {
            std::printf("Ctrl+V to the request for the text (%s): never asked (%d rounds)\n", qPrintable(name),
                        unanswered);
            return;
        }
        std::printf("Ctrl+V to the request for the text (%s): median %.2f ms, p90 %.2f ms, max %.2f ms over %lld "
                    "(%d never asked within 2 s)\n",
                    qPrintable(name), median(delays), quantile(delays, 0.9),
                    *std::max_element(delays.begin(), delays.end()), qint64(delays.size()), unanswered);
    }

    static void report(const QString &method, const QList<double> &v)
    {
        std::printf("request to confirmed insertion (%s): median %.1f ms, max %.1f ms over %lld\n", qPrintable(method),
                    median(v), v.isEmpty() ? 0.0 : *std::max_element(v.begin(), v.end()), qint64(v.size()));
    }

    int rounds = 15;
    // Only the windows whose names start with this (empty: every window).
    QString only;
    bool runs(const QString &window) const { return only.isEmpty() || window.startsWith(only); }

    int run(int ticks)
    {
        if (!accessibility.waitForProbe(10000) || !accessibility.isTrusted() || !frontmost.isAvailable()) {
            std::printf("needs an X display and an accessibility bus (run under with_desktop.sh)\n");
            return 1;
        }
        {
            Helper helper;
            if (!helper.start(QStringLiteral("fieldhelper")) || !remember(helper.pid))
                return 2;
            // Ticks with the focus unchanged.
            long rssAfterWarmup = 0;
            const double cpu0 = cpuMs();
            QElapsedTimer wall;
            wall.start();
            for (int i = 0; i < ticks; ++i) {
                QCoro::waitFor(controller.rememberFocusedField(200));
                if (i == 999)
                    rssAfterWarmup = bench::statusKb("VmRSS:");
            }
            const double cpu = cpuMs() - cpu0;
            std::printf("tracking ticks: %d, our CPU per tick %.3f ms, wall per tick %.3f ms\n", ticks, cpu / ticks,
                        double(wall.elapsed()) / ticks);
            std::printf("memory: VmRSS after 1,000 ticks %ld kB, after %d ticks %ld kB\n", rssAfterWarmup, ticks,
                        bench::statusKb("VmRSS:"));
            QString method;
            const QList<double> ax = insertions(20, &method);
            report(method, ax);
            releaseToText(helper, QStringLiteral("accessible Qt field"), rounds);
        }
        if (runs(QStringLiteral("tk"))) {
            Helper tk;
            if (!tk.startTk())
                return 4;
            pasteRequestDelay(tk, QStringLiteral("Tk window"), rounds);
            releaseToText(tk, QStringLiteral("Tk window, off the bus"), rounds);
            // The window's own cost of 37 key events: the same keys through
            // XTest, unchecked, as the bare path.
            releaseToText(tk, QStringLiteral("Tk window, off the bus (bare: XTest typing)"), rounds,
                          KeySender::Key::Paste, true);
        }
        if (runs(QStringLiteral("tk"))) {
            // A Tk entry that ignores Ctrl+V: the paste key, the wait for a
            // request that never comes, then typed keys.
            Helper tk;
            if (!tk.startTk(false))
                return 4;
            releaseToText(tk, QStringLiteral("Tk window without a paste key (bare: XTest typing)"), rounds,
                          KeySender::Key::Paste, true);
        }
        for (const QString &terminal : {QStringLiteral("xterm"), QStringLiteral("lxterminal")}) {
            if (!runs(terminal))
                continue;
            TerminalSink sink;
            if (!sink.start(terminal)) {
                std::printf("release to text (%s): the terminal did not start\n", qPrintable(terminal));
                continue;
            }
            // xterm binds no key to the clipboard: its bare path types the
            // same keys through XTest, unchecked.
            const bool xterm = terminal == QLatin1String("xterm");
            releaseToText(sink,
                          xterm ? QStringLiteral("xterm, off the bus, keyboard path (bare: XTest typing)")
                                : QStringLiteral("lxterminal, VTE on the bus, paste read back"),
                          rounds, KeySender::Key::TerminalPaste, xterm);
        }
        if (runs(QStringLiteral("gnome"))) {
            // GTK 4: GNOME Text Editor's text view.
            AccessibleWindow editor{accessibility, keys};
            if (editor.start(QStringLiteral("gnome-text-editor"), {QStringLiteral("--standalone")}))
                releaseToText(editor, QStringLiteral("GNOME Text Editor, GTK 4 text view"), rounds);
            else
                std::printf("release to text (GNOME Text Editor): no text view found\n");
        }
        if (runs(QStringLiteral("chromium"))) {
            // Chromium's rich-text field: a contenteditable element.
            AccessibleWindow browser{accessibility, keys};
            const QString page = browser.dir.filePath(QStringLiteral("page.html"));
            QFile f(page);
            if (f.open(QIODevice::WriteOnly)) {
                f.write("<!doctype html><html><body><div id=\"note\" contenteditable=\"true\" "
                        "style=\"width:600px;height:200px;border:1px solid\"></div>"
                        "<script>document.getElementById('note').focus();</script></body></html>");
                f.close();
            }
            QStringList args{QStringLiteral("--user-data-dir=") + browser.dir.filePath(QStringLiteral("profile")),
                             QStringLiteral("--no-first-run"),
                             QStringLiteral("--no-default-browser-check"),
                             QStringLiteral("--disable-gpu"),
                             QStringLiteral("--password-store=basic"),
                             QStringLiteral("--disable-dev-shm-usage"),
                             QStringLiteral("--force-renderer-accessibility")};
            // Chromium refuses to run as root inside its sandbox.
            if (geteuid() == 0)
                args << QStringLiteral("--no-sandbox");
            args << QUrl::fromLocalFile(page).toString();
            if (browser.start(QStringLiteral("chromium"), args))
                releaseToText(browser, QStringLiteral("Chromium, rich-text field (contenteditable)"), rounds);
            else
                std::printf("release to text (Chromium rich-text field): no focused field found\n");
        }
        if (runs(QStringLiteral("chrome"))) {
            Helper browser;
            if (!browser.start(QStringLiteral("google-chrome")) || !remember(browser.pid))
                return 3;
            QString method;
            const QList<double> v = insertions(20, &method);
            report(method, v);
        }
        return 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 36000;
    Bench bench;
    if (argc > 2)
        bench.rounds = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        bench.only = QString::fromLocal8Bit(argv[3]);
    const int code = bench.run(ticks);
    return code;
}
