// The voice shortcuts page in the real program on a private desktop, reached
// from the sidebar and driven by clicks where the accessibility tree puts its
// controls, with spoken takes on the virtual microphone while XTest holds the
// dictation key:
// - a new shortcut "open notes" that opens a web page reaches the stand-in as
//   the page sends it, and saying it at once opens the address through the
//   private home's http handler (no wait for the shared list to go stale);
// - an "Open App" step picked from the installed applications launches the
//   fixture "Calculator" the same way; a browsed file that is no application
//   entry writes nothing;
// - a delete the stand-in refuses keeps the row with "Dismiss";
// - a first load answered late does not hide the shortcut created meanwhile.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"
#include "devservice/DevServiceState.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

constexpr int kShortcutStepMs = 30000;

// A control of that name (a label too with `anyRole`), shown; none after 10 s.
std::optional<QRect> shortcutsControl(LinuxAccessibility &accessibility, qint64 pid, const QString &name,
                                      bool anyRole = false, int timeoutMs = 10000)
{
    std::optional<QRectF> found;
    desktop::walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXTitle")) == name
                && (anyRole || tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText"))
                && tree.flag(node, QStringLiteral("AXShowing")).value_or(true)) {
                const std::optional<QRectF> frame = tree.frame(node);
                if (frame && !frame->isEmpty())
                    found = frame;
            }
            return found.has_value();
        },
        timeoutMs);
    return found ? std::optional<QRect>(found->toRect()) : std::nullopt;
}

// Clicks the control once two readings in a row put it at the same place: a
// window the window manager is still placing, or a list laid out anew, moves
// it under a click aimed at where it was.
bool clickShortcutsControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    QDeadlineTimer deadline(10000);
    std::optional<QRect> control = shortcutsControl(accessibility, app.pid(), name);
    while (control && !deadline.hasExpired()) {
        const std::optional<QRect> again = shortcutsControl(accessibility, app.pid(), name, false,
                                                            int(std::max<qint64>(0, deadline.remainingTime())));
        if (again == control)
            break;
        control = again;
    }
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

// The text field that has the keyboard focus (of that name; any with an
// empty name), as the accessibility bus reads it: its name and text.
struct FocusedShortcutsField {
    QString name;
    QString value;
};

std::optional<FocusedShortcutsField> focusedField(LinuxAccessibility &accessibility, qint64 pid, const QString &name,
                                                  int timeoutMs)
{
    std::optional<FocusedShortcutsField> found;
    desktop::walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXTextField")
                && tree.flag(node, QStringLiteral("AXFocused")).value_or(false)) {
                const QString title = tree.text(node, QStringLiteral("AXTitle")).value_or(QString());
                if (name.isEmpty() || title == name)
                    found = FocusedShortcutsField{title,
                                                  tree.text(node, QStringLiteral("AXValue")).value_or(QString())};
            }
            return found.has_value();
        },
        timeoutMs);
    return found;
}

// The field's text, focused or not; none when no shown field has that name.
std::optional<QString> fieldText(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    std::optional<QString> found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXTextField")
            && tree.text(node, QStringLiteral("AXTitle")) == name
            && tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            found = tree.text(node, QStringLiteral("AXValue")).value_or(QString());
        return found.has_value();
    });
    return found;
}

enum class FocusShown { Read, NotReported };

// Types the text once the field has the keyboard focus, and waits for the
// field to read it after what it held; else what did not happen.
// `NotReported`: the window has just closed a modal dialog, after which Qt
// may report no control of it focused for a while although its field takes
// the keys (the window manager gave the window the focus back before Qt had
// done with the dialog); the click that put the field in focus reaches the
// program before the keys do, so only the text is waited for.
QString typeInto(desktop::App &app, LinuxAccessibility &accessibility, const QString &field, const QString &text,
                 FocusShown focus = FocusShown::Read)
{
    const QString what = field.isEmpty() ? QStringLiteral("a text field") : QStringLiteral("\"%1\"").arg(field);
    if (focus == FocusShown::NotReported) {
        const std::optional<QString> held = fieldText(accessibility, app.pid(), field);
        if (!held)
            return QStringLiteral("no field %1 shown").arg(what);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        QString seen;
        const bool typed = QTest::qWaitFor(
            [&] {
                seen = fieldText(accessibility, app.pid(), field).value_or(QStringLiteral("(gone)"));
                return seen == *held + text;
            },
            10000);
        return typed ? QString()
                     : QStringLiteral("%1 read \"%2\", not \"%3\", 10 s after typing").arg(what, seen, *held + text);
    }
    const std::optional<FocusedShortcutsField> before = focusedField(accessibility, app.pid(), field, 10000);
    if (!before) {
        // Where the focus is instead, for the message.
        QStringList focused;
        desktop::walkProgramTree(accessibility, app.pid(), [&](AccessibleTree &tree, const NodeRef &node) {
            if (tree.flag(node, QStringLiteral("AXFocused")).value_or(false))
                focused << tree.text(node, QStringLiteral("AXRole")).value_or(QString()) + QLatin1Char(' ')
                        + tree.text(node, QStringLiteral("AXTitle")).value_or(QString());
            return false;
        });
        return QStringLiteral("no keyboard focus in %1 within 10 s (focused: %2; in front: %3)")
            .arg(what, focused.isEmpty() ? QStringLiteral("nothing") : focused.join(QStringLiteral(", ")),
                 desktop::describeActiveWindow());
    }
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    const QString expected = before->value + text;
    QString seen;
    const bool typed = QTest::qWaitFor(
        [&] {
            const std::optional<FocusedShortcutsField> now = focusedField(accessibility, app.pid(), field, 0);
            seen = now ? now->value : QStringLiteral("(the field lost the keyboard focus)");
            return seen == expected;
        },
        10000);
    return typed ? QString()
                 : QStringLiteral("%1 read \"%2\", not \"%3\", 10 s after typing").arg(what, seen, expected);
}

bool writeShortcutFixture(const QString &path, const QByteArray &text, bool executable)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text);
    f.close();
    return !executable || f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The program started and signed in, its shortcut list fetched at the launch
// (then `beforeThePage`), its desktop window on the Shortcuts page; else the
// step that failed.
QString openShortcutsPage(desktop::App &app, LinuxAccessibility &accessibility,
                          const std::function<void()> &beforeThePage = {})
{
    if (!app.start() || !app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kShortcutStepMs))
        return QStringLiteral("the start");
    if (!app.waitForLog(QStringLiteral("[VoiceShortcutList] Loaded "), kShortcutStepMs))
        return QStringLiteral("the launch's shortcut list");
    if (beforeThePage)
        beforeThePage();
    const QRect icon = desktop::waitForTrayIcon();
    if (icon.isEmpty())
        return QStringLiteral("the tray icon");
    if (!QTest::qWaitFor(
            [&] {
                const QStringList ours = desktop::visibleWindowsOf(app.pid());
                return std::any_of(ours.begin(), ours.end(), [&](const QString &id) {
                    return icon.contains(desktop::windowGeometry(id).center());
                });
            },
            5000))
        return QStringLiteral("our tray icon");
    desktop::click(icon.center());
    QStringList panels;
    if (!QTest::qWaitFor(
            [&panels] { return !(panels = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel"))).isEmpty(); },
            5000))
        return QStringLiteral("the panel");
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panels.first()});
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
    if (!app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000))
        return QStringLiteral("the window");
    if (!clickShortcutsControl(app, accessibility, QStringLiteral("Shortcuts"))
        || !app.waitForLog(QStringLiteral("[DesktopWindow] Page: Commands"), kShortcutStepMs))
        return QStringLiteral("the sidebar's Shortcuts");
    return {};
}

// Says the phrase while the dictation key is held, once the microphone runs.
bool sayWithTheKeyHeld(desktop::App &app, const QString &phrase, const QTemporaryDir &dir, int take)
{
    const QString voice = dir.filePath(QStringLiteral("voice.wav"));
    const QString sample = dir.filePath(QStringLiteral("take.wav"));
    if (!desktop::runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", phrase, "-o", voice}, kShortcutStepMs,
                           kShortcutStepMs)
        || !desktop::runToEnd(QStringLiteral("sox"),
                              {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"},
                              kShortcutStepMs, kShortcutStepMs))
        return false;
    xtest::Keyboard keys;
    if (!keys.isValid())
        return false;
    keys.press(XK_Control_R);
    const bool listening = app.waitForLog(QStringLiteral("tap callback #%1:").arg(take), kShortcutStepMs);
    const bool played = listening
        && desktop::runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kShortcutStepMs, kShortcutStepMs);
    keys.release(XK_Control_R);
    return played;
}

// The stand-in's shortcuts of the signed-in account.
QList<QJsonObject> storedShortcuts(desktop::App &app)
{
    devservice::DevServiceState &state = app.service().state();
    return state.data(state.userForEmail(QStringLiteral("dee@example.com")).id).commands;
}

QJsonObject storedShortcut(const QString &id, const QString &phrase, const QString &type, const QJsonObject &config)
{
    return QJsonObject{{"id", id},
                       {"trigger_phrase", phrase},
                       {"match_mode", "starts_with"},
                       {"action_type", type},
                       {"action_config", config},
                       {"icon_name", "globe"},
                       {"icon_color", "#007AFF"},
                       {"is_enabled", true},
                       {"sort_order", 0}};
}

bool haveVoiceDesktop()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

// The new shortcut's phrase and its first step's action, picked from the
// list; else the step that failed.
QString startNewShortcut(desktop::App &app, LinuxAccessibility &accessibility, const QString &phrase,
                         const QString &action)
{
    if (!clickShortcutsControl(app, accessibility, QStringLiteral("New shortcut")))
        return QStringLiteral("New shortcut");
    if (!clickShortcutsControl(app, accessibility, QStringLiteral("Phrase")))
        return QStringLiteral("the phrase field");
    if (const QString typed = typeInto(app, accessibility, QStringLiteral("Phrase"), phrase); !typed.isEmpty())
        return typed;
    if (!clickShortcutsControl(app, accessibility, QString::fromUtf8("Choose an action…")))
        return QStringLiteral("the action picker");
    if (!clickShortcutsControl(app, accessibility, action))
        return QStringLiteral("the action ") + action;
    return {};
}

} // namespace

class ShortcutsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNewWebShortcutRunsWhenSaidAtOnce()
    {
        if (!haveVoiceDesktop())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = QDir::homePath();
        QVERIFY2(home.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")) && !home.isEmpty(),
                 "the home folder must be the private desktop's");
        // The private home's http handler writes the address it is given.
        const QString marker = dir.filePath(QStringLiteral("opened"));
        const QString handler = dir.filePath(QStringLiteral("browser.sh"));
        QVERIFY(writeShortcutFixture(handler, "#!/bin/sh\necho \"$1\" >> '" + QFile::encodeName(marker) + "'\n", true));
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/applications");
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(QDir().mkpath(applications) && QDir().mkpath(config));
        QVERIFY(writeShortcutFixture(applications + QStringLiteral("/vantorix-test-browser.desktop"),
                                     "[Desktop Entry]\nType=Application\nName=Test Browser\nExec="
                                         + QFile::encodeName(handler)
                                         + " %u\nMimeType=x-scheme-handler/http;\nNoDisplay=true\n",
                                     false));
        QVERIFY(writeShortcutFixture(config + QStringLiteral("/mimeapps.list"),
                                     "[Default Applications]\nx-scheme-handler/http=vantorix-test-browser.desktop\n",
                                     false));

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        // A shortcut before the start: dictation's list is fresh and not empty
        // when the new one is made, so only an immediate fetch can know it.
        devservice::DevServiceState &state = app.service().state();
        state.data(state.userForEmail(QStringLiteral("dee@example.com")).id).commands
            << storedShortcut(QStringLiteral("before"), QStringLiteral("open calendar"),
                              QStringLiteral("open_web_page"), {{"url", "http://127.0.0.1:9/calendar"}});
        QCOMPARE(openShortcutsPage(app, accessibility), QString());
        QVERIFY(shortcutsControl(accessibility, app.pid(), QString::fromUtf8("“open calendar …” → Open 127.0.0.1:9"),
                                 true));

        QCOMPARE(startNewShortcut(app, accessibility, QStringLiteral("open notes"), QStringLiteral("Open Web Page")),
                 QString());
        const QString address = app.service().apiBaseUrl().toString() + QStringLiteral("/notes");
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Web address")));
        QCOMPARE(typeInto(app, accessibility, QStringLiteral("Web address"), address), QString());
        const int before = int(state.requests().size());
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Add shortcut")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !state.requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/commands")).isEmpty(), 5000);
        const QJsonObject body =
            QJsonDocument::fromJson(
                state.requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/commands")).last().body)
                .object();
        QCOMPARE(body.value("trigger_phrase").toString(), QStringLiteral("open notes"));
        QCOMPARE(body.value("match_mode").toString(), QStringLiteral("starts_with"));
        QCOMPARE(body.value("action_type").toString(), QStringLiteral("open_web_page"));
        QCOMPARE(body.value("action_config").toObject(), (QJsonObject{{"url", address}}));
        QCOMPARE(body.value("icon_name").toString(), QStringLiteral("globe"));
        QCOMPARE(body.value("sort_order").toInt(-1), 0);
        // POST, then the shared list's GET and the page's.
        QTRY_VERIFY_WITH_TIMEOUT(shortcutsControl(accessibility, app.pid(),
                                                  QString::fromUtf8("“open notes …” → Open 127.0.0.1:")
                                                      + QString::number(app.service().apiBaseUrl().port()),
                                                  true, 1000),
                                 10000);
        QStringList after;
        const QList<devservice::RecordedRequest> requests = state.requests();
        for (qsizetype i = before; i < requests.size(); ++i)
            if (requests.at(i).path.startsWith(QStringLiteral("/vantorix/commands")))
                after << requests.at(i).method + QLatin1Char(' ') + requests.at(i).path;
        QCOMPARE(after, (QStringList{"POST /vantorix/commands", "GET /vantorix/commands", "GET /vantorix/commands"}));

        QVERIFY2(sayWithTheKeyHeld(app, QStringLiteral("open notes"), dir, 1), qPrintable(app.log()));
        // The handler writes the address it was given (a line once complete).
        const auto openedAddress = [&marker] {
            QFile written(marker);
            return written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
        };
        const bool opened = QTest::qWaitFor([&] { return openedAddress().endsWith(QLatin1Char('\n')); },
                                            kShortcutStepMs);
        QVERIFY2(opened, qPrintable(app.log()));
        QCOMPARE(openedAddress().trimmed(), address);
        app.stop();
    }

    void anAppStepPickedFromTheListLaunchesIt()
    {
        if (!haveVoiceDesktop())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString marker = dir.filePath(QStringLiteral("calculator-opened"));
        const QString program = dir.filePath(QStringLiteral("calculator.sh"));
        QVERIFY(writeShortcutFixture(program, "#!/bin/sh\necho opened > '" + QFile::encodeName(marker) + "'\n", true));
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        const QString entry = applications + QStringLiteral("/vantorix-test-calculator.desktop");
        QVERIFY(writeShortcutFixture(entry,
                                     "[Desktop Entry]\nType=Application\nName=Calculator\nExec="
                                         + QFile::encodeName(program) + "\nTerminal=false\n",
                                     false));
        // A file that is no application entry, where "Browse…" starts.
        const QString notAnEntry = applications + QStringLiteral("/notes.desktop");
        QVERIFY(writeShortcutFixture(notAnEntry, "just some notes\n", false));

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        QCOMPARE(openShortcutsPage(app, accessibility), QString());
        QCOMPARE(startNewShortcut(app, accessibility, QStringLiteral("open calculator"), QStringLiteral("Open App")),
                 QString());

        // "Browse…" to a file that is no application: nothing is written.
        QVERIFY(clickShortcutsControl(app, accessibility, QString::fromUtf8("Pick an app…")));
        QVERIFY(clickShortcutsControl(app, accessibility, QString::fromUtf8("Browse…")));
        QStringList dialogs;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(dialogs = desktop::visibleWindowsNamed(QStringLiteral("Pick an application"))).isEmpty(); },
            5000));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialogs.first()});
        QCOMPARE(typeInto(app, accessibility, QString(), notAnEntry), QString());
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(shortcutsControl(accessibility, app.pid(), QStringLiteral("This file is not an application."), true));
        QVERIFY(shortcutsControl(accessibility, app.pid(), QString::fromUtf8("Pick an app…")));

        // The list, still open: the search, then the row.
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Search installed apps")));
        QCOMPARE(typeInto(app, accessibility, QStringLiteral("Search installed apps"), QStringLiteral("  calc"),
                          FocusShown::NotReported),
                 QString());
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Calculator")));
        QVERIFY(shortcutsControl(accessibility, app.pid(), QStringLiteral("Calculator")));
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Add shortcut")));
        devservice::DevServiceState &state = app.service().state();
        QTRY_VERIFY_WITH_TIMEOUT(
            !state.requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/commands")).isEmpty(), 5000);
        const QJsonObject config =
            QJsonDocument::fromJson(
                state.requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/commands")).last().body)
                .object()
                .value("action_config")
                .toObject();
        QCOMPARE(config.value("bundle_identifier").toString(), QStringLiteral("vantorix-test-calculator.desktop"));
        QCOMPARE(config.value("app_name").toString(), QStringLiteral("Calculator"));
        QCOMPARE(config.value("app_path").toString(), entry);

        QVERIFY2(app.waitForLog(QStringLiteral("[VoiceShortcutList] Loaded 1 commands"), kShortcutStepMs),
                 qPrintable(app.log()));
        QVERIFY2(sayWithTheKeyHeld(app, QStringLiteral("open calculator"), dir, 1), qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(marker); }, kShortcutStepMs), qPrintable(app.log()));
        app.stop();
    }

    void aRefusedDeleteKeepsTheRow()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        state.data(state.userForEmail(QStringLiteral("dee@example.com")).id).commands
            << storedShortcut(QStringLiteral("keep"), QStringLiteral("open mail"), QStringLiteral("open_web_page"),
                              {{"url", "https://mail.example.com"}});
        devservice::FailureRule refuse;
        refuse.method = QStringLiteral("DELETE");
        refuse.path = QStringLiteral("/vantorix/commands/*");
        refuse.status = 500;
        refuse.times = -1;
        state.addFailure(refuse);
        QCOMPARE(openShortcutsPage(app, accessibility), QString());
        const QString title = QString::fromUtf8("“open mail …” → Open mail.example.com");
        const std::optional<QRect> row = shortcutsControl(accessibility, app.pid(), title, true);
        QVERIFY(row);
        // The row's buttons show under the pointer.
        desktop::run(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(row->center().x()), QString::number(row->center().y())});
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Delete")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !state.requestsTo(QStringLiteral("DELETE"), QStringLiteral("/vantorix/commands/keep")).isEmpty(), 5000);
        QVERIFY(shortcutsControl(accessibility, app.pid(), QStringLiteral("HTTP error: 500"), true));
        QVERIFY(shortcutsControl(accessibility, app.pid(), QStringLiteral("Dismiss")));
        QVERIFY(shortcutsControl(accessibility, app.pid(), title, true));
        QCOMPARE(storedShortcuts(app).size(), 1);
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Dismiss")));
        QTRY_VERIFY_WITH_TIMEOUT(!shortcutsControl(accessibility, app.pid(), QStringLiteral("Dismiss"), false, 300),
                                 5000);
        app.stop();
    }

    void aLateFirstLoadDoesNotHideTheNewShortcut()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        devservice::DevServiceState &state = app.service().state();
        // Past the launch's own fetch: the page's first load answers 12 s late,
        // with the list as it was when asked (empty).
        devservice::FailureRule late;
        late.method = QStringLiteral("GET");
        late.path = QStringLiteral("/vantorix/commands");
        late.action = devservice::FailureAction::Delay;
        late.delayMs = 12000;
        QCOMPARE(openShortcutsPage(app, accessibility, [&] { state.addFailure(late); }), QString());
        QVERIFY(shortcutsControl(accessibility, app.pid(), QString::fromUtf8("Loading shortcuts…"), true));
        QCOMPARE(startNewShortcut(app, accessibility, QStringLiteral("open notes"), QStringLiteral("Open Web Page")),
                 QString());
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Web address")));
        QCOMPARE(
            typeInto(app, accessibility, QStringLiteral("Web address"), QStringLiteral("https://notes.example.com")),
            QString());
        QVERIFY(clickShortcutsControl(app, accessibility, QStringLiteral("Add shortcut")));
        const QString title = QString::fromUtf8("“open notes …” → Open notes.example.com");
        QVERIFY(shortcutsControl(accessibility, app.pid(), title, true));
        // The first load's answer (no shortcuts) arrives after the create's reload.
        QTRY_VERIFY_WITH_TIMEOUT(
            state.requestsTo(QStringLiteral("GET"), QStringLiteral("/vantorix/commands")).size() >= 3, 5000);
        QTest::qWait(12000);
        QVERIFY(shortcutsControl(accessibility, app.pid(), title, true));
        QVERIFY(!shortcutsControl(accessibility, app.pid(), QStringLiteral("No shortcuts of your own yet"), true, 500));
        app.stop();
    }
};

VANTORIX_TEST(ShortcutsOnDesktop)
#include "tst_ShortcutsOnDesktop.moc"
