// The application delegate on the program's own list of features, with
// recording roles for the desktop pieces: launch order in the verbose log for
// a table of start states, a feature added to the list starting and stopping
// at its steps, quitting once with the awaited take kept, the status item's
// clicks and badge, toast cards and limit notices.

#include "Holdwell/store/SharedClipboardStore.h"
#include "pipeline/DictationFeedback.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "shell/AppDelegate.h"
#include "app/FeatureContext.h"
#include "app/HeapRelease.h"
#include "shell/FeatureRoles.h"
#include "app/Features.h"
#include "app/LoggingWiring.h"
#include "app/PipelineNavigation.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "shell/UpdaterDelegate.h"

#include "app/AppServices.h"
#include "audio/UnsentRecordings.h"
#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/TokenReadAhead.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeFiles.h"

#include "support/FileSizeLimit.h"
#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"
#include "support/WithoutFileOverride.h"

#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySecretStore.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

struct Recorder {
    QStringList calls;
};

struct FakeStatusItem : shellroles::StatusItem {
    Recorder &r;
    bool tray = true;
    bool made = false;
    explicit FakeStatusItem(Recorder &r) : r(r) {}
    bool create() override
    {
        r.calls << "status item";
        made = tray;
        return tray;
    }
    void remove() override
    {
        r.calls << "remove status item";
        made = false;
    }
    bool exists() const override { return made; }
    void setBadge(bool on) override { r.calls << (on ? "badge on" : "badge off"); }
    void popUpMenu() override { r.calls << "menu"; }
};
struct FakePopover : shellroles::Popover {
    Recorder &r;
    bool shown = false;
    explicit FakePopover(Recorder &r) : r(r) {}
    bool isShown() const override { return shown; }
    void show() override
    {
        r.calls << "show popover";
        shown = true;
    }
    void close(bool animated) override
    {
        r.calls << (animated ? "close popover" : "close popover at once");
        shown = false;
    }
    void hideEverything() override { r.calls << "hide windows"; }
};
struct FakeMonitor : shellroles::OutsideClickMonitor {
    Recorder &r;
    std::function<void()> handler;
    explicit FakeMonitor(Recorder &r) : r(r) {}
    void start(std::function<void()> h) override
    {
        r.calls << "monitor on";
        handler = std::move(h);
    }
    void stop() override
    {
        if (handler)
            r.calls << "monitor off";
        handler = nullptr;
    }
};
struct FakeBar : shellroles::FloatingBar {
    Recorder &r;
    bool made = false;
    explicit FakeBar(Recorder &r) : r(r) {}
    void showBar() override
    {
        r.calls << "floating bar";
        made = true;
    }
    void close() override
    {
        r.calls << "close floating bar";
        made = false;
    }
    bool exists() const override { return made; }
    void flashLimitReached() override { r.calls << "flash limit"; }
    void refresh() override {}
    void showDemo(double) override {}
};
struct FakeCards : shellroles::NotificationCards {
    Recorder &r;
    int next = 0;
    QStringList shown;
    explicit FakeCards(Recorder &r) : r(r) {}
    std::optional<QString> post(const QString &m) override
    {
        shown << m;
        return QString::number(++next);
    }
    void dismiss(const QString &id) override
    {
        r.calls << "dismiss card " + id;
        shown.removeLast();
    }
    void showExample() override {}
};
struct FakeWindows : shellroles::WindowManager {
    Recorder &r;
    bool visible = false;
    explicit FakeWindows(Recorder &r) : r(r) {}
    void showMainWindow() override
    {
        r.calls << "desktop window";
        visible = true;
    }
    bool isMainWindowVisible() const override { return visible; }
    void showChatHub() override {}
    void showCompactSignIn(const QString &headline,
                           std::function<void(const VantorixConnectSession &, const QString &)>) override
    {
        r.calls << "sign-in panel: " + headline;
    }
    void showMicrophonePermissionPrompt() override { r.calls << "microphone prompt"; }
};
struct FakeKeys : shellroles::Hotkeys {
    Recorder &r;
    Callbacks callbacks;
    explicit FakeKeys(Recorder &r) : r(r) {}
    void start(Callbacks c) override
    {
        r.calls << "hotkeys";
        callbacks = std::move(c);
    }
    void stopMonitoring() override { r.calls << "stop hotkeys"; }
    void unregisterHotKeys() override {}
    void resetTakeState() override {}
};

// A feature of a test: records its start and stop in the log and in `calls`.
struct RecordingFeature : Feature {
    QString featureName;
    QStringList *calls;
    Busy answer = Busy::No;
    RecordingFeature(QString name, QStringList *calls) : featureName(std::move(name)), calls(calls) {}
    QString name() const override { return featureName; }
    void start() override
    {
        verboseLog(QStringLiteral("[AppDelegate] started ") + featureName);
        *calls << "start " + featureName;
    }
    void stop() override
    {
        verboseLog(QStringLiteral("[AppDelegate] stopped ") + featureName);
        *calls << "stop " + featureName;
    }
    Busy busy() const override { return answer; }
};

// No service here: the session check ends at once; the stored token decides
// about the desktop window as in the program.
struct SessionCheckAtOnce : Feature, shellroles::Account {
    explicit SessionCheckAtOnce(AppServices &app) : app(app) {}
    AppServices &app;
    QString name() const override { return QStringLiteral("session check"); }
    void verifyExistingSession(std::function<void()> done) override { done(); }
    void whenTokenRead(QObject *context, std::function<void(const std::optional<QString> &)> then) override
    {
        SessionCredentialStore *credentials = &app.credentials();
        app.tokenReadAhead().whenAnswered(
            context, [credentials, then = std::move(then)] { then(credentials->loadAccessToken()); });
    }
    void refreshPlan() override {}
    void handleSignedIn(const VantorixConnectSession &, const QString &) override {}
};

// The delegate on the program's features, every role recorded.
struct Harness {
    Recorder rec;
    FakeStatusItem statusItem{rec};
    FakePopover popover{rec};
    FakeMonitor monitor{rec};
    FakeBar bar{rec};
    FakeCards cards{rec};
    FakeWindows windows{rec};
    FakeKeys keys{rec};
    std::unique_ptr<UpdaterDelegate> updater;
    // The program's services over the test's platform (made after it, gone
    // before it), or another harness's.
    std::unique_ptr<AppServices> own;
    AppServices &app;
    wiring::TrayDictation dictation{[this] {
        ContentViewModel::Services s;
        s.fetchModelCatalog = false;
        return std::make_unique<wiring::DictationShell>(app, std::move(s), TakeControl::Hooks{});
    }};
    PipelineNavigation navigation{[this] { return dictation.shell(); }};
    std::unique_ptr<AppDelegate> delegate;
    int terminated = 0;

    // `edit` changes the program's list before the delegate gets it.
    Harness(platform::MemoryServices &services, const std::function<void(FeatureList &)> &edit = {})
        : Harness(services, services.services(), edit)
    {}
    // Services over the given platform (the test's clock, another settings suite).
    Harness(platform::MemoryServices &services, platform::Services platform,
            const std::function<void(FeatureList &)> &edit = {})
        : Harness(services, std::make_unique<AppServices>(std::move(platform)), nullptr, edit)
    {}
    // On the services of another harness.
    Harness(platform::MemoryServices &services, AppServices &shared) : Harness(services, nullptr, &shared, {}) {}

private:
    Harness(platform::MemoryServices &services, std::unique_ptr<AppServices> made, AppServices *shared,
            const std::function<void(FeatureList &)> &edit)
        : own(std::move(made)), app(shared ? *shared : *own)
    {
        updater = std::make_unique<UpdaterDelegate>(services.clock(), services.clock());
        FeatureList features = wiring::applicationFeatures(
            {app, dictation, navigation, app.settings(), app.scheduler()});
        // No service here: the socket stays closed, the configuration is not fetched.
        features.replace(std::make_unique<wiring::LaunchAction>(QStringLiteral("transcription socket"), [] {}));
        features.replace(std::make_unique<wiring::LaunchAction>(QStringLiteral("runtime configuration"), [] {}));
        features.replace(std::make_unique<SessionCheckAtOnce>(app));
        if (edit)
            edit(features);
        AppDelegate::Roles roles{&statusItem, &popover, &monitor, &bar, &cards, &windows, &keys, &dictation};
        AppDelegate::Environment env;
        env.defaults = &services.defaults();
        env.notifications = &app.notifications();
        env.scheduler = &services.clock();
        env.updater = updater.get();
        env.settings = &app.settings();
        env.terminate = [this] { ++terminated; };
        delegate = std::make_unique<AppDelegate>(roles, std::move(features), std::move(env));
    }
};

QStringList verboseLines()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.contains("[AppDelegate]"))
            lines << QString::fromUtf8(line.mid(line.indexOf("[AppDelegate]")));
    return lines;
}

// Each group of lines follows the one before it in the log; a group's lines
// follow each other.
bool inOrder(const QStringList &log, const QList<QVariant> &groups)
{
    qsizetype at = -1;
    for (const QVariant &group : groups) {
        const QStringList lines = group.typeId() == QMetaType::QStringList ? group.toStringList()
                                                                           : QStringList{group.toString()};
        for (const QString &line : lines) {
            const qsizetype found = log.indexOf(line, at + 1);
            if (found <= at)
                return false;
            at = found;
        }
    }
    return true;
}

void clearLog()
{
    filelog::flush();
    QFile::remove(filelog::logFileURL());
}

} // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { clearLog(); }

    void launchOrder_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("desktopWindow");
        QTest::newRow("signed in and onboarded: tray only") << "tok-123" << true << false;
        QTest::newRow("whitespace token") << "   " << true << true;
        QTest::newRow("no token") << "" << true << true;
        QTest::newRow("onboarding unfinished") << "tok-123" << false << true;
    }
    void launchOrder()
    {
        QFETCH(QString, token);
        QFETCH(bool, onboarded);
        QFETCH(bool, desktopWindow);
        platform::MemoryServices services;
        const wiring::VerboseLoggingFollower verbose(services.defaults());
        services.defaults().setBool("vantorix_verbose_logging", true);
        if (!token.isEmpty())
            services.secrets().add(SessionCredentialStore::kService, SessionCredentialStore::kAccount, token.toUtf8());
        services.defaults().setBool("has_completed_onboarding", onboarded);
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        QVERIFY(h.delegate->isInitialized());
        QVERIFY(h.delegate->viewModel());
        QStringList expected{"status item", "hotkeys", "floating bar"};
        if (desktopWindow)
            expected << "desktop window";
        QCOMPARE(h.rec.calls, expected);
        services.clock().advance(0); // the steps that wait for the event loop

        const QStringList log = verboseLines();
        const QStringList order{
            "[AppDelegate] Application launching...",
            "[AppDelegate] Launch: purge old takes",
            "[AppDelegate] Creating status item...",
            "[AppDelegate] ✅ Status item configured successfully",
            "[AppDelegate] Launch: view model",
            "[AppDelegate] Launch: view model callbacks",
            "[AppDelegate] Launch: toast and limit notices",
            "[AppDelegate] Launch: hotkeys",
            "[AppDelegate] Launch: floating bar",
            "[AppDelegate] ✅ Vantorix successfully initialized!",
            "[AppDelegate] Launch: runtime configuration",
            "[AppDelegate] Launch: memory at rest",
        };
        qsizetype at = -1;
        for (const QString &line : order) {
            const qsizetype found = log.indexOf(line, at + 1);
            QVERIFY2(found > at,
                     qPrintable(QStringLiteral("missing or out of order: ") + line + "\n" + log.join('\n')));
            at = found;
        }
        QCOMPARE(log.contains("[AppDelegate] Launch: desktop window"), desktopWindow);
        // The screen reader is launched at its step, never "not available".
        QVERIFY(log.contains("[AppDelegate] Launch: screen reader"));
        QVERIFY(!log.contains("[AppDelegate] screen reader: not available"));
    }

    // The launch does not wait for the keyring: while the start-up's read of
    // the token is under way the program gets ready, and the desktop window
    // (no stored session) follows the read's answer.
    void desktopWindowFollowsTheTokenRead_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("desktopWindow");
        QTest::newRow("a stored session: tray only") << "tok-123" << false;
        QTest::newRow("none: the desktop window") << "" << true;
    }
    void desktopWindowFollowsTheTokenRead()
    {
        QFETCH(QString, token);
        QFETCH(bool, desktopWindow);
        platform::MemoryServices services;
        if (!token.isEmpty())
            services.secrets().add(SessionCredentialStore::kService, SessionCredentialStore::kAccount, token.toUtf8());
        services.defaults().setBool("has_completed_onboarding", true);
        Harness h(services);
        h.app.tokenReadAhead().begin();
        h.delegate->applicationDidFinishLaunching();
        QVERIFY(h.delegate->isInitialized());
        const QStringList ready{"status item", "hotkeys", "floating bar"};
        QCOMPARE(h.rec.calls, ready);
        h.app.tokenReadAhead().finish();
        QCoreApplication::processEvents();
        QCOMPARE(h.rec.calls, desktopWindow ? ready + QStringList{"desktop window"} : ready);
    }

    // A full disk: the change to a setting is kept, the user is told why,
    // and the file is written once there is room again.
    void settingsThatCannotBeSavedAreKeptAndTold()
    {
        platform::MemoryServices services;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard.json"));
        auto onDisk = std::make_shared<UserDefaults>(file);
        onDisk->setBool("has_completed_onboarding", true);
        services.secrets().add(SessionCredentialStore::kService, SessionCredentialStore::kAccount, "tok-123");
        platform::Services platform = services.services();
        platform.defaults = onDisk;
        Harness h(services, std::move(platform));
        h.delegate->applicationDidFinishLaunching();
        services.clock().advance(0);
        QVERIFY(onDisk->synchronize());

        {
            const testsupport::FileSizeLimit full(QFileInfo(file).size() + 16);
            QVERIFY(full.isSet());
            onDisk->setString("customPrompt", QString(4096, QLatin1Char('x')));
            QTRY_VERIFY(h.delegate->viewModel()->toastMessage().startsWith("Your settings could not be saved ("));
            services.clock().advance(wiring::kSettingsRetryMs); // still no room: tried, kept
        }
        QVERIFY(!UserDefaults(file).contains("customPrompt"));

        services.clock().advance(wiring::kSettingsRetryMs);
        QCOMPARE(UserDefaults(file).string("customPrompt").value_or(QString()).size(), 4096);
    }

    // Settings the launch could not use as it found them are told on screen
    // once: a damaged file was set aside, a file the system refuses to read
    // (mode 000) is left as it is and no change is written over it.
    void settingsThatCannotBeReadAreTold_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("toldStart");
        QTest::newRow("damaged: set aside") << true << "Your settings could not be read (";
        QTest::newRow("mode 000: left as it is") << false << "Your settings file ";
    }
    void settingsThatCannotBeReadAreTold()
    {
        QFETCH(bool, damaged);
        QFETCH(QString, toldStart);
        platform::MemoryServices services;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard.json"));
        const QByteArray content = damaged ? QByteArray(R"({"has_completed_onboarding": {"b": tr)")
                                           : QByteArray(R"({"has_completed_onboarding": {"b": true}})");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        if (!damaged)
            QVERIFY(QFile::setPermissions(file, {}));
        std::shared_ptr<UserDefaults> onDisk;
        {
            const testsupport::WithoutFileOverride asAUser;
            onDisk = std::make_shared<UserDefaults>(file);
        }
        services.secrets().add(SessionCredentialStore::kService, SessionCredentialStore::kAccount, "tok-123");
        platform::Services platform = services.services();
        platform.defaults = onDisk;
        Harness h(services, std::move(platform));
        h.delegate->applicationDidFinishLaunching();
        QTRY_VERIFY(h.delegate->viewModel()->toastMessage().startsWith(toldStart));
        const QString told = h.delegate->viewModel()->toastMessage();
        QVERIFY2(told.contains(damaged ? dir.filePath("standard.unreadable-") : file), qPrintable(told));
        QVERIFY(h.delegate->viewModel()->toastType() == ToastType::Error);
        if (!damaged) {
            // The change of this run stays in memory; the file keeps its bytes.
            onDisk->setBool("dictationSoundsEnabled", false);
            QVERIFY(!onDisk->synchronize());
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    // The program hands freed memory back once the launch's work is done and
    // again after each take, and not before.
    void freedMemoryReleasedAfterTheLaunchAndEachTake()
    {
        platform::MemoryServices services;
        const wiring::VerboseLoggingFollower verbose(services.defaults());
        services.defaults().setBool("vantorix_verbose_logging", true);
        services.secrets().add(SessionCredentialStore::kService, SessionCredentialStore::kAccount, "tok-123");
        services.defaults().setBool("has_completed_onboarding", true);
        Harness h(services);
        const auto releases = [] {
            QThreadPool::globalInstance()->waitForDone(10000);
            filelog::flush();
            QFile f(filelog::logFileURL());
            return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("[HeapRelease] freed memory handed back")) : -1;
        };
        h.delegate->applicationDidFinishLaunching();
        services.clock().advance(0);
        services.clock().advance(0);
        QCOMPARE(releases(), 0);
        services.clock().advance(HeapRelease::kLongestWaitMs);
        QCOMPARE(releases(), 1);
        services.clock().advance(HeapRelease::kLongestWaitMs);
        QCOMPARE(releases(), 1); // once, not on a tick

        QVERIFY(h.delegate->viewModel());
        Q_EMIT h.delegate->viewModel()->transcriptionCompleted(QString());
        QCOMPARE(releases(), 1);
        services.clock().advance(HeapRelease::kLongestWaitMs);
        QCOMPARE(releases(), 2);
    }

    // A feature added to the program's list starts at its launch step and
    // stops at its quit step, once; one the program does not have says so at
    // both steps instead.
    void addedFeatureRunsAtItsSteps_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("launch");
        QTest::addColumn<QStringList>("launchBetween");
        QTest::addColumn<int>("quit");
        QTest::addColumn<QStringList>("quitBetween");
        const QStringList beforeStatusItem{"[AppDelegate] URL handler: not available",
                                           "[AppDelegate] Creating status item..."};
        const QStringList withViewModel{"[AppDelegate] Launch: time tracking",
                                        "[AppDelegate] Launch: view model callbacks"};
        const QStringList afterCallbacks{"[AppDelegate] Launch: screen context",
                                         "[AppDelegate] Launch: toast and limit notices"};
        const QStringList atTheEnd{"[AppDelegate] Launch: floating bar",
                                   "[AppDelegate] ✅ Vantorix successfully initialized!"};
        const QStringList firstTurn{"[AppDelegate] Launch: projects hub", "[AppDelegate] Launch: session check"};
        const QStringList afterSession{"[AppDelegate] Launch: meeting detector",
                                       "[AppDelegate] Launch: clipboard feature"};
        const QStringList lastOfTurn{"[AppDelegate] Launch: clipboard feature",
                                     "[AppDelegate] Launch: contacts permission"};
        const QStringList beforeTake{"[AppDelegate] Quit: browser bridge", "[AppDelegate] Quit: unsent recordings"};
        const QStringList take{"[AppDelegate] Quit: unsent recordings", "[AppDelegate] Quit: call recording"};
        const QStringList afterTake{"[AppDelegate] Quit: transcription socket",
                                    "[AppDelegate] Quit: clipboard AI chat"};
        const QStringList afterNotices{"[AppDelegate] Quit: clipboard monitor", "[AppDelegate] ✅ Cleanup completed"};
        using L = LaunchStep;
        using Q = QuitStep;
        QTest::newRow("before the status item, before the take")
            << true << int(L::BeforeStatusItem) << beforeStatusItem << int(Q::BeforeTheTake) << beforeTake;
        QTest::newRow("with the view model, with the take")
            << true << int(L::WithViewModel) << withViewModel << int(Q::TheTake) << take;
        QTest::newRow("after the callbacks, after the take")
            << true << int(L::AfterViewModelCallbacks) << afterCallbacks << int(Q::AfterTheTake) << afterTake;
        QTest::newRow("at the end, after the notices")
            << true << int(L::AtTheEnd) << atTheEnd << int(Q::AfterTheNotices) << afterNotices;
        QTest::newRow("first on the event loop")
            << true << int(L::FirstOnTheEventLoop) << firstTurn << int(Q::None) << QStringList{};
        QTest::newRow("after the session check")
            << true << int(L::AfterSessionCheck) << afterSession << int(Q::None) << QStringList{};
        QTest::newRow("last on the event loop")
            << true << int(L::LastOnTheEventLoop) << lastOfTurn << int(Q::None) << QStringList{};
        QTest::newRow("quit only") << true << int(L::None) << QStringList{} << int(Q::AfterTheTake) << afterTake;
        QTest::newRow("not built: with the view model, after the take")
            << false << int(L::WithViewModel) << withViewModel << int(Q::AfterTheTake) << afterTake;
        QTest::newRow("not built: on the event loop, before the take")
            << false << int(L::LastOnTheEventLoop) << lastOfTurn << int(Q::BeforeTheTake) << beforeTake;
    }
    void addedFeatureRunsAtItsSteps()
    {
        QFETCH(bool, built);
        QFETCH(int, launch);
        QFETCH(QStringList, launchBetween);
        QFETCH(int, quit);
        QFETCH(QStringList, quitBetween);
        platform::MemoryServices services;
        const wiring::VerboseLoggingFollower verbose(services.defaults());
        services.defaults().setBool("vantorix_verbose_logging", true);
        QStringList calls;
        Harness h(services, [&](FeatureList &features) {
            if (built)
                features.add(LaunchStep(launch), QuitStep(quit),
                             std::make_unique<RecordingFeature>(QStringLiteral("teleporter"), &calls));
            else
                features.notAvailable(QStringLiteral("teleporter"), LaunchStep(launch), QuitStep(quit));
        });
        const QStringList started = built
            ? QStringList{"[AppDelegate] Launch: teleporter", "[AppDelegate] started teleporter"}
            : QStringList{"[AppDelegate] teleporter: not available"};
        const QStringList stopped = built
            ? QStringList{"[AppDelegate] Quit: teleporter", "[AppDelegate] stopped teleporter"}
            : QStringList{"[AppDelegate] teleporter: not available"};
        h.delegate->applicationDidFinishLaunching();
        services.clock().advance(0);
        services.clock().advance(0);
        QCOMPARE(calls, built && launch != int(LaunchStep::None) ? QStringList{"start teleporter"} : QStringList{});
        QStringList log = verboseLines();
        if (launchBetween.isEmpty()) {
            QCOMPARE(log.count(started.first()), 0);
        } else {
            QVERIFY2(inOrder(log, {launchBetween.first(), started, launchBetween.last()}), qPrintable(log.join('\n')));
            QCOMPARE(log.count(started.first()), 1);
        }

        clearLog();
        h.delegate->applicationWillTerminate();
        h.delegate->applicationWillTerminate();
        log = verboseLines();
        if (quitBetween.isEmpty()) {
            QCOMPARE(log.count(stopped.first()), 0);
        } else {
            QVERIFY2(inOrder(log, {quitBetween.first(), stopped, quitBetween.last()}), qPrintable(log.join('\n')));
            QCOMPARE(log.count(stopped.first()), 1);
        }
        if (built)
            QCOMPARE(calls.count("stop teleporter"), quit == int(QuitStep::None) ? 0 : 1);
    }

    // A subsystem's quit step whose line is worth it only when the user asked
    // for its work: the clipboard history, cleared at quit on request.
    // The shared clipboard history is emptied at quit only when the user
    // asked for it; the step is the history's own, never "not available".
    void clipboardHistoryIsClearedOnlyWhenAskedFor_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("asked to clear the history") << true;
        QTest::newRow("not asked") << false;
    }
    void clipboardHistoryIsClearedOnlyWhenAskedFor()
    {
        QFETCH(bool, clear);
        platform::MemoryServices services;
        const wiring::VerboseLoggingFollower verbose(services.defaults());
        services.defaults().setBool("vantorix_verbose_logging", true);
        Harness h(services);
        const bool before = h.app.settings().clearHistoryOnQuit();
        h.app.settings().setClearHistoryOnQuit(clear);
        h.delegate->applicationDidFinishLaunching();
        SharedClipboardStore store(HoldwellConfig::historyDirectory());
        store.add(ClipboardItem::text(QStringLiteral("copied before quitting"), QDateTime::currentDateTimeUtc()));
        h.delegate->applicationWillTerminate();
        h.app.settings().setClearHistoryOnQuit(before);
        QCOMPARE(verboseLines().contains("[AppDelegate] Quit: clipboard history"), clear);
        QVERIFY(!verboseLines().contains("[AppDelegate] clipboard history: not available"));
        QCOMPARE(store.snapshot(10).items.isEmpty(), clear);
        store.deleteAll();
    }

    // A feature's busy answer holds the update back; a recording one also
    // counts as a take in progress.
    void featureBusyHoldsTheUpdater_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("busy");
        QTest::newRow("idle") << int(Feature::Busy::No) << false << false;
        QTest::newRow("busy") << int(Feature::Busy::Busy) << false << true;
        QTest::newRow("recording") << int(Feature::Busy::Recording) << true << true;
    }
    void featureBusyHoldsTheUpdater()
    {
        QFETCH(int, answer);
        QFETCH(bool, recording);
        QFETCH(bool, busy);
        platform::MemoryServices services;
        QStringList calls;
        RecordingFeature *feature = nullptr;
        Harness h(services, [&](FeatureList &features) {
            auto made = std::make_unique<RecordingFeature>(QStringLiteral("call recording"), &calls);
            feature = made.get();
            QVERIFY(features.replace(std::move(made))); // the program has none: a stand-in in its place
        });
        QVERIFY(feature);
        h.delegate->applicationDidFinishLaunching();
        feature->answer = Feature::Busy(answer);
        QCOMPARE(h.updater->isRecording(), recording);
        QCOMPARE(h.updater->isBusy(), busy);
    }

    void secondLaunchCreatesNothing()
    {
        platform::MemoryServices services;
        const wiring::VerboseLoggingFollower verbose(services.defaults());
        services.defaults().setBool("vantorix_verbose_logging", true);
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        ContentViewModel *vm = h.delegate->viewModel();
        h.rec.calls.clear();
        clearLog();
        h.delegate->applicationDidFinishLaunching();
        QCOMPARE(h.rec.calls, QStringList{});
        QCOMPARE(h.delegate->viewModel(), vm);
        QCOMPARE(verboseLines(),
                 (QStringList{"[AppDelegate] Application launching...",
                              "[AppDelegate] Already initialized, preventing duplicate launch"}));
    }

    // No name in the environment keeps the launch or the quit from running
    // (another system's test harness once did).
    void anEnvironmentNameChangesNoStep()
    {
        platform::MemoryServices services;
        qputenv("XCTestConfigurationFilePath", "/tmp/none.xctestconfiguration");
        const auto unset = qScopeGuard([] { qunsetenv("XCTestConfigurationFilePath"); });
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        QVERIFY(h.delegate->isInitialized());
        QVERIFY(h.delegate->viewModel());
        h.rec.calls.clear();
        h.delegate->applicationWillTerminate();
        QVERIFY(h.rec.calls.contains("stop hotkeys"));
        QVERIFY(!h.delegate->viewModel());
    }

    // Quit with a dictation waiting for its text: kept with reason "quit"; a
    // pending chat request is not. Repeated requests tear down once.
    void quitKeepsTheAwaitedTakeOnce_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::newRow("dictation") << false;
        QTest::newRow("chat") << true;
    }
    void quitKeepsTheAwaitedTakeOnce()
    {
        QFETCH(bool, chat);
        platform::MemoryServices services;
        Harness h(services);
        UnsentRecordings &store = h.app.unsent();
        store.removeAll();
        h.delegate->applicationDidFinishLaunching();
        ContentViewModel *vm = h.delegate->viewModel();
        const QString take = QDir(takes::takesDirectory()).filePath(QStringLiteral("take-1.wav"));
        QFile f(take);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3200, '\1'));
        f.close();
        PendingNetworkRequest request;
        request.fileURL = take;
        request.mode = chat ? PendingRequestMode::Chat : PendingRequestMode::Transcription;
        request.recordedDurationSeconds = 4.5;
        TakeStateDriver::take(*vm).pendingNetworkRequest = request;
        h.rec.calls.clear();

        QVERIFY(h.delegate->applicationShouldTerminate());
        h.delegate->applicationWillTerminate();
        QVERIFY(h.delegate->applicationShouldTerminate());
        h.delegate->applicationWillTerminate();
        QCOMPARE(h.rec.calls,
                 (QStringList{"stop hotkeys", "close popover at once", "close floating bar", "remove status item",
                              "hide windows"}));
        QVERIFY(!h.delegate->viewModel());
        const QStringList kept = store.pendingTakes();
        QCOMPARE(kept.size(), chat ? 0 : 1);
        if (!chat) {
            const UnsentRecordings::Info info = store.readInfo(kept.first());
            QCOMPARE(info.reason, QStringLiteral("quit"));
            QCOMPARE(info.recordedSeconds, 4.5);
        }
        h.delegate->showFloatingBar(); // never again once terminating
        QVERIFY(!h.rec.calls.contains("floating bar"));
        store.removeAll();
    }

    void statusItemClicks()
    {
        platform::MemoryServices services;
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        h.rec.calls.clear();
        h.delegate->togglePopover(AppDelegate::Click::Left);
        h.delegate->togglePopover(AppDelegate::Click::Right); // closes the popover, then the menu
        h.delegate->togglePopover(AppDelegate::Click::Left); // the menu was not left attached
        h.monitor.handler(); // a click in another application
        QCOMPARE(h.rec.calls,
                 (QStringList{"monitor on", "show popover", "close popover", "monitor off", "menu", "monitor on",
                              "show popover", "close popover", "monitor off"}));
        h.rec.calls.clear();
        h.delegate->showPopoverFromMenu();
        QCOMPARE(h.rec.calls, QStringList{});
        services.clock().advance(49);
        QCOMPARE(h.rec.calls, QStringList{});
        services.clock().advance(1);
        QCOMPARE(h.rec.calls.mid(0, 2), (QStringList{"monitor on", "show popover"}));
    }

    void badgeNeedsAStatusItem()
    {
        platform::MemoryServices services;
        Harness h(services);
        h.statusItem.tray = false; // no tray on this desktop
        h.delegate->applicationDidFinishLaunching();
        h.delegate->setStatusItemBadge(true);
        QVERIFY(!h.rec.calls.contains("badge on"));
        QVERIFY(h.delegate->isInitialized()); // the rest of the launch ran
        Harness withTray(services, h.app);
        withTray.delegate->applicationDidFinishLaunching();
        withTray.delegate->setStatusItemBadge(false);
        withTray.delegate->setStatusItemBadge(true);
        QVERIFY(withTray.rec.calls.contains("badge off"));
        QVERIFY(withTray.rec.calls.contains("badge on"));
        QVERIFY(withTray.delegate->badgeOn());
    }

    void oneCardPerToast_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("card");
        QTest::newRow("check mark and space") << QString::fromUtf8("✅ Copied") << "Copied";
        QTest::newRow("warning without space")
            << QString::fromUtf8("⚠️Careful") << QString::fromUtf8("⚠️Careful");
        QTest::newRow("signs in the middle") << QString::fromUtf8("Sent ❌ twice") << "Sent twice";
    }
    void oneCardPerToast()
    {
        QFETCH(QString, message);
        QFETCH(QString, card);
        platform::MemoryServices services;
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        ContentViewModel *vm = h.delegate->viewModel();
        vm->showToastMessage(QStringLiteral("First"), ToastType::Info, 2.5);
        vm->showToastMessage(message, ToastType::Info, 2.5);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(h.cards.shown, QStringList{card});
        services.clock().advance(5000); // the toast ends
        QCoreApplication::processEvents();
        QCOMPARE(h.cards.shown, QStringList{});
        QVERIFY(!h.delegate->toastNotificationID());
    }

    void limitNotices_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("upgradeUrl");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("connect address: sign-in panel")
            << "Sign in to keep dictating"
            << "https://vantorix.app/connect" << QStringList{"sign-in panel: Sign in to keep dictating."};
        QTest::newRow("no address: flash and plan refresh")
            << "Daily limit reached" << QString() << QStringList{"flash limit"};
        QTest::newRow("no message: ignored") << QString() << "x" << QStringList{};
    }
    void limitNotices()
    {
        QFETCH(QString, message);
        QFETCH(QString, upgradeUrl);
        QFETCH(QStringList, calls);
        platform::MemoryServices services;
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        h.windows.visible = false; // the desktop window is closed
        h.rec.calls.clear();
        h.app.notifications().post(kShowUpgradeWindow, UpgradePrompt{message, upgradeUrl, {}, {}});
        QCoreApplication::processEvents();
        QCOMPARE(h.rec.calls, calls);
    }

    void signInPromptPrefersAVisibleDesktopWindow()
    {
        platform::MemoryServices services;
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        h.windows.visible = true;
        h.rec.calls.clear();
        h.delegate->showSignInPrompt(QStringLiteral("chat"));
        QCOMPARE(h.rec.calls, QStringList{"desktop window"});
        h.windows.visible = false;
        h.rec.calls.clear();
        h.delegate->showSignInPrompt(QStringLiteral("open chat"));
        QCOMPARE(h.rec.calls, QStringList{"sign-in panel: Sign in to use chat."});
    }

    void updaterQuestions()
    {
        platform::MemoryServices services;
        Harness h(services);
        h.delegate->applicationDidFinishLaunching();
        QVERIFY(!h.updater->isRecording());
        QVERIFY(!h.updater->isBusy());
        h.delegate->viewModel()->queuePaste({QStringLiteral("held text"), std::nullopt});
        QVERIFY(h.updater->isRecording());
        QVERIFY(h.updater->isBusy());
    }

    void dictionaryPagePrefill_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("selection"); // "-": no readable selection (password field, no trust)
        QTest::addColumn<QString>("prefill"); // "-": none
        using A = AppDelegate::DictionaryAction;
        QTest::newRow("add joins the words") << int(A::Add) << "  two   words \n"
                                             << "two words";
        QTest::newRow("shortcut keeps the inner spacing") << int(A::AddShortcut) << "  two   words \n"
                                                          << "two   words";
        QTest::newRow("open takes no selection") << int(A::Open) << "two words"
                                                 << "-";
        QTest::newRow("password field") << int(A::Add) << "-"
                                        << "-";
        QTest::newRow("empty selection") << int(A::Add) << "   "
                                         << "-";
    }
    void dictionaryPagePrefill()
    {
        QFETCH(int, action);
        QFETCH(QString, selection);
        QFETCH(QString, prefill);
        platform::MemoryServices services;
        Recorder rec;
        FakeWindows windows(rec);
        AppDelegate::Roles roles;
        roles.windowManager = &windows;
        struct Selection : Feature, shellroles::FocusedSelection {
            QString text;
            QString name() const override { return QStringLiteral("selection"); }
            QCoro::Task<std::optional<QString>> selectedText() override
            {
                if (text == QLatin1String("-"))
                    co_return std::nullopt;
                co_return text;
            }
        };
        auto reader = std::make_unique<Selection>();
        reader->text = selection;
        FeatureList features;
        features.add(LaunchStep::None, QuitStep::None, std::move(reader));
        NotificationCenter center;
        AppDelegate::Environment env;
        env.defaults = &services.defaults();
        env.notifications = &center;
        env.scheduler = &services.clock();
        // The page is opened through the navigation, with its request.
        struct Pages : Navigation {
            QList<std::pair<AppTab, PageRequest>> opened;
            void open(AppTab tab, PageRequest request) override { opened.append({tab, std::move(request)}); }
        } pages;
        roles.navigation = &pages;
        AppDelegate delegate(roles, std::move(features), env);
        delegate.openDictionaryPage(AppDelegate::DictionaryAction(action));
        QTRY_COMPARE(pages.opened.size(), 1);
        QCOMPARE(pages.opened.first().first, AppTab::Dictionary);
        const auto *request = pages.opened.first().second.as<DictionaryRequest>();
        QVERIFY(request);
        QCOMPARE(int(request->action), action);
        QCOMPARE(request->prefill.value_or(QStringLiteral("-")), prefill);
        QVERIFY(delegate.clipboardOperation(QStringLiteral("showPanel"))); // no clipboard feature: could not act
    }

    void restartStartsTheNextInstanceWithThisPid()
    {
        platform::MemoryServices services;
        Harness h(services);
        QStringList started;
        // The environment is fixed at creation; build one with a recording starter.
        Recorder rec;
        AppDelegate::Environment env;
        env.defaults = &services.defaults();
        env.notifications = &h.app.notifications();
        env.scheduler = &services.clock();
        env.executable = QStringLiteral("/opt/vantorix/current/vantorix");
        env.pid = 4242;
        env.runArguments = {QStringLiteral("--headless")};
        env.startDetached = [&](const QString &program, const QStringList &args) {
            started << program << args;
            return true;
        };
        int terminated = 0;
        env.terminate = [&] { ++terminated; };
        FakeStatusItem item(rec);
        FakeBar bar(rec);
        AppDelegate::Roles roles;
        roles.statusItem = &item;
        roles.floatingBar = &bar;
        AppDelegate delegate(roles, {}, env);
        item.made = true;
        delegate.restartApp();
        QCOMPARE(rec.calls, (QStringList{"remove status item", "close floating bar"}));
        services.clock().advance(499);
        QCOMPARE(started, QStringList{});
        services.clock().advance(1);
        QCOMPARE(started, (QStringList{"/opt/vantorix/current/vantorix", "--wait-for-pid", "4242", "--headless"}));
        QCOMPARE(terminated, 1);
    }
};

VANTORIX_TEST(AppDelegateTest)
#include "tst_AppDelegate.moc"
