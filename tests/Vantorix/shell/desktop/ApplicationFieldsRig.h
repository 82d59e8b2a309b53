// What the desktop tests of dictation into real applications share: the
// application started with "Start." in its field, three spoken takes, and each
// take's text read back from the field over the accessibility bus.

#pragma once

#include "DesktopSession.h"
#include "SpokenTakes.h"

#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

// Keys through XTest as a keyboard sends them (see tst_PushToTalkOnDesktop).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int kStepMs = 30000;

// What the stand-in answers, take by take: letters outside ASCII in each,
// every one a sentence of its own (the caret-context rule keeps their
// capitals after a full stop).
const QStringList kTakes{QStringLiteral("Café crème, Zoë, naïve résumé, 5 €."), QStringLiteral("Viele Grüße."),
                         QStringLiteral("Привет.")};
const QString kTyped = QStringLiteral("Start.");

inline bool ready()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

inline QString source(const QString &file)
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR") + QStringLiteral("/tests/Vantorix/shell/desktop/") + file;
}

// Runs a tool to its end while the stand-in keeps answering; its output.
inline std::optional<QByteArray> output(const QString &program, const QStringList &arguments, int timeoutMs = kStepMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForStarted(5000))
        return std::nullopt;
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// The process's elements that are editable or focused and hold text, as
// the accessibility bus reads them (accessible_texts.py).
inline QList<QJsonObject> texts(qint64 pid)
{
    QList<QJsonObject> out;
    const std::optional<QByteArray> lines = output(
        QStringLiteral("/usr/bin/python3"), {source(QStringLiteral("accessible_texts.py")), QString::number(pid)});
    if (!lines)
        return out;
    for (const QByteArray &line : lines->split('\n'))
        if (!line.trimmed().isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

inline bool has(const QJsonObject &element, const char *state)
{
    return element.value(QLatin1String("states")).toVariant().toStringList().contains(QLatin1String(state));
}

// The text of the first element that `pick` chooses; none when there is none.
using Pick = std::function<bool(const QJsonObject &)>;
inline std::optional<QString> textOf(qint64 pid, const Pick &pick)
{
    for (const QJsonObject &element : texts(pid))
        if (pick(element))
            return element.value(QLatin1String("text")).toString();
    return std::nullopt;
}

inline Pick focusedOfRole(const QString &role)
{
    return [role](const QJsonObject &e) {
        return e.value(QLatin1String("role")).toString() == role && has(e, "focused") && has(e, "editable");
    };
}

// The spoken takes, one file each, as the microphone plays them (the words
// do not matter: the stand-in answers with the row's text).
inline QStringList speakTakes(const QTemporaryDir &dir)
{
    return desktop::speakSentences(dir, QStringList(kTakes.size(), QStringLiteral("a short note for you")));
}

// One take: the dictation key held while the sentence plays, then released.
using desktop::dictateOnce;

// Chromium keeps a no-break space where a space was typed last into rich
// text; it is a space to the reader.
inline QString plainSpaces(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' '));
}

} // namespace

class ApplicationFieldsRig : public QObject {
protected:
    // The application started, its field holding "Start.", then three
    // takes; each one's field text is checked against what was dictated so far.
    struct Application {
        QString program;
        QStringList arguments;
        // The field the takes go to, as the reader lists it.
        Pick field;
        // What shows on the bus once the application takes keys (else the field).
        Pick fieldReady = {};
        // Keys that put the focus into the field, after the application shows.
        std::function<void()> intoField = {};
        // Rich text: no-break spaces read as spaces.
        bool richText = false;
        // A program that hands its window to another process: the window's title.
        QString windowTitle = {};
        QStringList environment = {};
    };

    void threeTakes(const Application &a)
    {
        const QString &program = a.program;
        const QStringList &arguments = a.arguments;
        const Pick &pick = a.field;
        const std::function<void()> &intoField = a.intoField;
        const bool richText = a.richText;
        const Pick fieldReady = a.fieldReady ? a.fieldReady : a.field;
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (QStandardPaths::findExecutable(program).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1 (scripts/setup)").arg(program)));
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kTakes.size());

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));

        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &setting : a.environment)
            environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        editor.setProcessEnvironment(environment);
        editor.start(program, arguments);
        QVERIFY(editor.waitForStarted(5000));
        // The process whose window is in front (the program's own, or the one
        // it handed the window to).
        qint64 pid = 0;
        const auto stop = qScopeGuard([&] {
            if (pid > 0 && pid != editor.processId())
                ::kill(pid_t(pid), SIGTERM);
            if (editor.state() != QProcess::NotRunning) {
                editor.kill();
                editor.waitForFinished(5000);
            }
        });
        // The window in front, then its field on the accessibility bus.
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    pid = desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong();
                    if (!a.windowTitle.isEmpty())
                        return pid > 0
                            && desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowname"})
                                   .contains(a.windowTitle);
                    return pid == editor.processId();
                },
                kStepMs),
            qPrintable(desktop::describeActiveWindow()));
        // The page's field (or the editor's) takes keys once it shows on the bus.
        QVERIFY2(QTest::qWaitFor([&] { return textOf(pid, fieldReady).has_value(); }, kStepMs),
                 "the application's field never showed on the accessibility bus");
        if (intoField) {
            intoField();
            // Keys typed before the field has the focus would go elsewhere.
            QVERIFY2(QTest::qWaitFor([&] { return textOf(pid, pick).has_value(); }, kStepMs),
                     "the field never took the focus");
        }
        std::optional<QString> landed;
        auto read = [&] {
            landed = textOf(pid, pick);
            if (landed && richText)
                landed = plainSpaces(*landed);
            return landed;
        };
        // The first key goes alone, again while the field is as it was: a
        // browser still settling can drop it with its field already focused
        // on the bus (the field then held "tart."). An address bar may
        // complete it inline; the next keys replace the completion.
        const QString first = kTyped.left(1);
        const std::optional<QString> untyped = read();
        const auto firstLanded = [&] { return read() != untyped && landed && landed->startsWith(first); };
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    if (read() == untyped)
                        desktop::run(QStringLiteral("xdotool"), {"type", first});
                    return QTest::qWaitFor(firstLanded, 3000);
                },
                kStepMs),
            qPrintable(
                QStringLiteral("the field holds \"%1\" after typing \"%2\"").arg(landed.value_or("(none)"), first)));
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "40", kTyped.mid(1)});
        QVERIFY2(QTest::qWaitFor([&] { return read() == kTyped; }, kStepMs),
                 qPrintable(QStringLiteral("the field holds \"%1\" after typing").arg(landed.value_or("(none)"))));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        for (int i = 0; i < kTakes.size(); ++i) {
            app.service().state().scriptTranscription(kTakes[i]);
            const qsizetype done = app.log().count(QStringLiteral("[DictationPasteController] method="));
            QVERIFY2(dictateOnce(app, keys, samples[i]), qPrintable(app.log()));
            const QString expected = (QStringList{kTyped} + kTakes.mid(0, i + 1)).join(QLatin1Char(' '));
            // The insertion has finished (a repeat paste included), then the
            // field holds exactly the text so far.
            QVERIFY2(QTest::qWaitFor(
                         [&] { return app.log().count(QStringLiteral("[DictationPasteController] method=")) > done; },
                         kStepMs),
                     qPrintable(app.log()));
            QVERIFY2(QTest::qWaitFor([&] { return read() == expected; }, kStepMs),
                     qPrintable(QStringLiteral("landed \"%1\", expected \"%2\"\n%3")
                                    .arg(landed.value_or("(none)"), expected, app.log())));
        }
        app.stop();
    }

    // A page whose one rich-text field has the focus.
    static QString richTextPage(const QTemporaryDir &dir, const QString &text)
    {
        const QString page = dir.filePath(QStringLiteral("page.html"));
        QFile f(page);
        if (f.open(QIODevice::WriteOnly))
            f.write("<!doctype html><html><body><div id=\"note\" contenteditable=\"true\" "
                    "style=\"width:600px;height:200px;border:1px solid\">"
                    + text.toUtf8() + "</div><script>document.getElementById('note').focus();</script></body></html>");
        return QUrl::fromLocalFile(page).toString();
    }

    static QStringList firefoxArguments(const QTemporaryDir &profile, const QString &url)
    {
        // Firefox reads whether the desktop's accessibility is on when it
        // starts: on, as the program leaves it once it has asked for a tree.
        desktop::run(QStringLiteral("dbus-send"),
                     {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                      "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                      "variant:boolean:true"});
        QDir().mkpath(profile.filePath(QStringLiteral("profile")));
        return {QStringLiteral("--no-remote"), QStringLiteral("--profile"), profile.filePath(QStringLiteral("profile")),
                url};
    }

    static QStringList chromiumArguments(const QTemporaryDir &profile, const QString &url)
    {
        QStringList args{QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("profile")),
                         QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                         QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                         QStringLiteral("--disable-dev-shm-usage"),
                         // Its pages' trees on the accessibility bus from the start,
                         // as a desktop with a screen reader has them.
                         QStringLiteral("--force-renderer-accessibility")};
        // Chromium refuses to run as root inside its sandbox.
        if (geteuid() == 0)
            args << QStringLiteral("--no-sandbox");
        return args << url;
    }
};
