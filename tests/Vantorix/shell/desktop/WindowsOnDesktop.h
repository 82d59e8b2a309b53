// What the desktop tests of where a take lands among several windows share:
// the program started, Chromium started as users start it, mousepad, xterm
// and a Tk window brought to the front, a take said and its insertion
// counted, the field read back.

#pragma once

#include "ApplicationFieldsRig.h"
#include "TerminalSink.h"

#include "support/FieldHelperProcess.h"

#include <algorithm>

namespace {

// Chromium as users start it: no accessibility switch.
inline QStringList plainChromiumArguments(const QTemporaryDir &profile, const QString &url)
{
    QStringList args{QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("profile")),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--password-store=basic"),
                     QStringLiteral("--disable-dev-shm-usage")};
    if (geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    return args << url;
}

const Pick kEditableText = [](const QJsonObject &e) {
    return e.value(QLatin1String("role")).toString() == QLatin1String("text") && has(e, "editable");
};

struct Started {
    QProcess process;

    // The program started, its errors in the test's own.
    bool start(const QString &program, const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        return process.waitForStarted(5000);
    }

    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

inline bool insertionDone(desktop::App &app, qsizetype before)
{
    return QTest::qWaitFor(
        [&] { return app.log().count(QStringLiteral("[DictationPasteController] method=")) > before; }, kStepMs);
}

inline qsizetype insertions(desktop::App &app)
{
    return app.log().count(QStringLiteral("[DictationPasteController] method="));
}

inline QString activeWindow()
{
    return desktop::run(QStringLiteral("xdotool"), {"getactivewindow"});
}

// Whether a window of the program's that was not shown before shows
// `words`, read from its pixels; `shown` is the last window's text read.
inline bool noticeShown(desktop::App &app, const QStringList &windowsBefore, const QString &words, QString &shown)
{
    return QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                if (!windowsBefore.contains(w) && desktop::isViewable(w)
                    && (shown = desktop::joined(desktop::linesShownIn(w))).contains(words))
                    return true;
            return false;
        },
        kStepMs);
}

// Whether every one of those programs is installed.
inline bool installed(const QStringList &programs)
{
    return std::all_of(programs.begin(), programs.end(),
                       [](const QString &p) { return !QStandardPaths::findExecutable(p).isEmpty(); });
}

// The program started and done initialising.
inline bool programReady(desktop::App &app)
{
    return app.start() && app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs);
}

// A take said into the window in front: the service answers with `take`
// while the push-to-talk key is held over the sample; true once the program
// has ended its insertion.
inline bool takeInserted(desktop::App &app, const QString &take, const QString &sample)
{
    xtest::Keyboard keys;
    if (!keys.isValid())
        return false;
    app.service().state().scriptTranscription(take);
    const qsizetype before = insertions(app);
    return dictateOnce(app, keys, sample) && insertionDone(app, before);
}

// A page of one text area; the window's title shows the area's text
// ("T:<text>"). With `focused` the page focuses the area itself, else the
// user clicks into it.
inline QString titledPage(const QTemporaryDir &dir, const QString &fileName, const char *areaAttributes, bool focused)
{
    const QString page = dir.filePath(fileName);
    QFile f(page);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray("<!doctype html><html><head><title>T:</title></head><body><textarea id=\"area\" ")
                + areaAttributes + "></textarea><script>const area = document.getElementById('area');"
                + (focused ? " area.focus();" : "")
                + "setInterval(() => { document.title = 'T:' + area.value; }, 50);</script></body></html>");
    return QUrl::fromLocalFile(page).toString();
}

// The text the title of the window in front shows after "T:", without the
// browser's own part.
inline std::optional<QString> titledText()
{
    const QString title = desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowname"});
    for (const QString &suffix : {QStringLiteral(" - Chromium"), QStringLiteral(" — Mozilla Firefox")})
        if (title.startsWith(QLatin1String("T:")) && title.endsWith(suffix))
            return title.mid(2, title.size() - 2 - suffix.size());
    return std::nullopt;
}

// mousepad in front, its field empty.
inline bool mousepadStarted(Started &mousepad)
{
    if (!mousepad.start(QStringLiteral("mousepad"), {}))
        return false;
    const qint64 pid = mousepad.process.processId();
    return QTest::qWaitFor([&] { return desktop::activeWindowPid() == pid && textOf(pid, kEditableText) == QString(); },
                           kStepMs);
}

// xterm in front, its shell keeping what arrives.
inline bool xtermInFront(TerminalSink &sink, const QTemporaryDir &dir)
{
    return sink.start(QStringLiteral("xterm"), dir)
        && QTest::qWaitFor([&] { return desktop::activeWindowPid() == sink.process.processId(); }, kStepMs);
}

// The Tk text window (off the accessibility bus) in front, its text taking keys.
inline bool tkTextInFront(testsupport::FieldHelperProcess &tk)
{
    return tk.startProgram(QStringLiteral("/usr/bin/python3"), {source(QStringLiteral("tk_text.py"))})
        && QTest::qWaitFor([] { return desktop::describeActiveWindow().contains(QLatin1String("\"tktext\"")); },
                           kStepMs)
        && tk.command("focus") == QByteArray("ok");
}

} // namespace
