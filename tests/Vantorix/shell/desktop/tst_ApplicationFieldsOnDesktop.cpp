// Dictation into the fields of real applications from Debian that are on the
// accessibility bus, in the real program on a private desktop: a GTK 3
// editor (Mousepad) and entry (Zenity), a GTK 4 editor (GNOME Text Editor),
// a LibreOffice Writer document, and Chromium, in a page's rich-text field
// (contenteditable) and in its address bar, and the same in Firefox; and GTK 3 text views inside a
// panel that keeps the focused state and of a toolkit that takes half of
// what it is given (gtk_field_fixtures.py). "Start."
// is typed into the field first, then three spoken takes in a row; after
// each the field's own text, read back over the accessibility bus, is
// exactly what was typed and dictated: spaced, once, whole, accented and
// Cyrillic letters included. Each take holds the dictation key through
// XTest while a spoken sentence plays into the microphone; the stand-in
// answers each take with the text of the row.

#include "DesktopSession.h"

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

bool ready()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

QString source(const QString &file)
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR") + QStringLiteral("/tests/Vantorix/shell/desktop/") + file;
}

// Runs a tool to its end while the stand-in keeps answering; its output.
std::optional<QByteArray> output(const QString &program, const QStringList &arguments, int timeoutMs = kStepMs)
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
QList<QJsonObject> texts(qint64 pid)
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

bool has(const QJsonObject &element, const char *state)
{
    return element.value(QLatin1String("states")).toVariant().toStringList().contains(QLatin1String(state));
}

// The text of the first element that `pick` chooses; none when there is none.
using Pick = std::function<bool(const QJsonObject &)>;
std::optional<QString> textOf(qint64 pid, const Pick &pick)
{
    for (const QJsonObject &element : texts(pid))
        if (pick(element))
            return element.value(QLatin1String("text")).toString();
    return std::nullopt;
}

Pick focusedOfRole(const QString &role)
{
    return [role](const QJsonObject &e) {
        return e.value(QLatin1String("role")).toString() == role && has(e, "focused") && has(e, "editable");
    };
}

// The spoken takes, one file each, as the microphone plays them (the words
// do not matter: the stand-in answers with the row's text).
QStringList speakTakes(const QTemporaryDir &dir)
{
    QStringList files;
    for (int i = 0; i < kTakes.size(); ++i) {
        const QString voice = dir.filePath(QStringLiteral("voice-%1.wav").arg(i));
        const QString sample = dir.filePath(QStringLiteral("take-%1.wav").arg(i));
        if (!desktop::runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", "a short note for you", "-o", voice},
                               kStepMs, kStepMs)
            || !desktop::runToEnd(QStringLiteral("sox"),
                                  {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"},
                                  kStepMs, kStepMs))
            return {};
        files << sample;
    }
    return files;
}

// One take: the dictation key held while the sentence plays, then released.
bool dictateOnce(desktop::App &app, xtest::Keyboard &keys, const QString &sample)
{
    const QString started = QStringLiteral("[TakeLifecycle] start app=");
    const QString listening = QStringLiteral("tap callback #1:");
    const qsizetype starts = app.log().count(started);
    const qsizetype taps = app.log().count(listening);
    keys.press(XK_Control_R);
    const auto release = qScopeGuard([&keys] { keys.release(XK_Control_R); });
    if (!QTest::qWaitFor([&] { return app.log().count(started) > starts; }, kStepMs))
        return false;
    if (!QTest::qWaitFor([&] { return app.log().count(listening) > taps; }, kStepMs))
        return false;
    return desktop::runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kStepMs, kStepMs);
}

// Chromium keeps a no-break space where a space was typed last into rich
// text; it is a space to the reader.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x00A0), QLatin1Char(' '));
}

} // namespace

class ApplicationFieldsOnDesktop : public QObject {
    Q_OBJECT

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
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "40", kTyped});
        std::optional<QString> landed;
        auto read = [&] {
            landed = textOf(pid, pick);
            if (landed && richText)
                landed = plainSpaces(*landed);
            return landed;
        };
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

private Q_SLOTS:
    void threeTakesIntoAGtk3Editor()
    {
        QTemporaryDir files;
        threeTakes({QStringLiteral("mousepad"),
                    {files.filePath(QStringLiteral("note.txt"))},
                    focusedOfRole(QStringLiteral("text"))});
    }

    void threeTakesIntoAGtk4Editor()
    {
        QTemporaryDir files;
        threeTakes({QStringLiteral("gnome-text-editor"),
                    {QStringLiteral("--standalone"), files.filePath(QStringLiteral("note.txt"))},
                    focusedOfRole(QStringLiteral("text"))});
    }

    void threeTakesIntoAGtk3Entry()
    {
        threeTakes({QStringLiteral("zenity"),
                    {QStringLiteral("--entry"), QStringLiteral("--text=Note")},
                    focusedOfRole(QStringLiteral("text"))});
    }

    void threeTakesIntoAWriterDocument()
    {
        QTemporaryDir profile;
        Application writer{QStringLiteral("lowriter"),
                           {QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString()},
                           focusedOfRole(QStringLiteral("paragraph"))};
        // Its window belongs to soffice.bin, started by the script.
        writer.windowTitle = QStringLiteral("LibreOffice Writer");
        // The toolkit of a GNOME desktop (the plain X11 one has no accessibility).
        writer.environment = {QStringLiteral("SAL_USE_VCLPLUGIN=gtk3")};
        threeTakes(writer);
    }

    void threeTakesIntoAFieldInsideAFocusedPanel()
    {
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")})
            != 0)
            QSKIP("needs Python's GTK 3 (python3-gi, gir1.2-gtk-3.0)");
        threeTakes({QStringLiteral("/usr/bin/python3"),
                    {source(QStringLiteral("gtk_field_fixtures.py")), QStringLiteral("panel")},
                    focusedOfRole(QStringLiteral("text"))});
    }

    // A toolkit that takes less than the text it is given over the bus: what
    // it took is taken out again and the whole text goes by the paste keys.
    void threeTakesIntoAFieldThatTakesHalf()
    {
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0')")})
            != 0)
            QSKIP("needs Python's GTK 3 (python3-gi, gir1.2-gtk-3.0)");
        threeTakes({QStringLiteral("/usr/bin/python3"),
                    {source(QStringLiteral("gtk_field_fixtures.py")), QStringLiteral("short")},
                    focusedOfRole(QStringLiteral("text"))});
    }

    void threeTakesIntoChromiumRichText()
    {
        QTemporaryDir profile;
        // A page with one rich-text field, focused, and a plain field beside it.
        const QString page = profile.filePath(QStringLiteral("page.html"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!doctype html><html><body><div id=\"note\" contenteditable=\"true\" "
                "style=\"width:600px;height:200px;border:1px solid\"></div><input id=\"other\">"
                "<script>document.getElementById('note').focus();</script></body></html>");
        f.close();
        Application chromium{QStringLiteral("chromium"),
                             chromiumArguments(profile, QUrl::fromLocalFile(page).toString()),
                             focusedOfRole(QStringLiteral("section"))};
        chromium.richText = true;
        threeTakes(chromium);
    }

    void threeTakesIntoChromiumAddressBar()
    {
        QTemporaryDir profile;
        const QString page = profile.filePath(QStringLiteral("page.html"));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<!doctype html><html><body><div id=\"note\" contenteditable=\"true\" "
                "style=\"width:600px;height:200px;border:1px solid\">Page text</div>"
                "<script>document.getElementById('note').focus();</script></body></html>");
        f.close();
        const auto addressBar = [](const QJsonObject &e) {
            return e.value(QLatin1String("role")).toString() == QLatin1String("entry") && has(e, "focused");
        };
        // Ctrl+L once the page's field has the focus: Chromium leaves the
        // focused state on that field while the address bar has the keys.
        const auto intoAddressBar = [] { desktop::run(QStringLiteral("xdotool"), {"key", "ctrl+l"}); };
        Application chromium{QStringLiteral("chromium"),
                             chromiumArguments(profile, QUrl::fromLocalFile(page).toString()), addressBar,
                             focusedOfRole(QStringLiteral("section")), intoAddressBar};
        threeTakes(chromium);
    }

    void threeTakesIntoFirefoxRichText()
    {
        QTemporaryDir profile;
        Application firefox{QStringLiteral("firefox-esr"), firefoxArguments(profile, richTextPage(profile, QString())),
                            focusedOfRole(QStringLiteral("section"))};
        firefox.richText = true;
        threeTakes(firefox);
    }

    void threeTakesIntoFirefoxAddressBar()
    {
        QTemporaryDir profile;
        const auto addressBar = [](const QJsonObject &e) {
            return e.value(QLatin1String("role")).toString() == QLatin1String("combo box") && has(e, "focused");
        };
        const auto intoAddressBar = [] { desktop::run(QStringLiteral("xdotool"), {"key", "ctrl+l"}); };
        Application firefox{QStringLiteral("firefox-esr"),
                            firefoxArguments(profile, richTextPage(profile, QStringLiteral("Page text"))), addressBar,
                            focusedOfRole(QStringLiteral("section")), intoAddressBar};
        threeTakes(firefox);
    }

private:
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

VANTORIX_TEST(ApplicationFieldsOnDesktop)
#include "tst_ApplicationFieldsOnDesktop.moc"
