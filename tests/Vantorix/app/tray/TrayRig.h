// The running tray application of one test and the log readers the tray
// tests share.

#pragma once

#include "app/AppServices.h"
#include "platform/Platform.h"
#include "pipeline/DictationFeedback.h"
#include "app/TrayApplication.h"
#include "shell/views/PopoverWindow.h"

#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "app/FloatingBarWiring.h"
#include "app/ScreenContextWiring.h"
#include "app/InsertionWiring.h"
#include "app/ServiceWiring.h"
#include "shell/SingleInstance.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "account/BrowserSignIn.h"
#include "account/OnboardingFlow.h"
#include "account/SignInCallback.h"
#include "account/views/OnboardingKeyPrompt.h"
#include "account/views/OnboardingTryStepView.h"
#include "account/views/OnboardingView.h"
#include "account/TryStepModel.h"
#include "account/views/ConnectConfirmPrompt.h"
#include "desktop/DesktopSettings.h"
#include "desktop/views/DesktopWindow.h"
#include "account/views/UpgradePageView.h"
#include "floatingbar/FloatingBarController.h"
#include "pages/views/DictionaryPage.h"
#include "settings/pages/views/SettingsPage.h"
#include "desktop/DesktopNavigation.h"
#include <QMenu>
#include <QComboBox>
#include "settings/pages/SettingsRequest.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "shell/views/StatusMenu.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarView.h"
#include "chat/EmployeeChatStore.h"
#include "chatviews/views/MarkdownContentView.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "app/ChatWiring.h"
#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "devservice/DevServiceState.h"
#include "devservice/modelhub/ModelHubStandIn.h"
#include "localmodels/LocalLLMService.h"
#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/WidgetWindow.h"
#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "insertion/ActiveAutoEnterTarget.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "pipeline/ContentViewModel.h"
#include "platform/desktop/memory/MemoryScreenCapture.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "screencontext/views/ScreenContextDebugView.h"
#include "settings/core/SettingsSectionSlots.h"
#include "transcription/WebSocketService.h"
#include "voicecommands/views/ActionsPanelView.h"
#include "clipboard/AIChatService.h"
#include "clipboard/views/AIPanel.h"
#include "clipboard/views/AIPanelModel.h"
#include "voicecommands/core/CommandModeController.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSwitch.h"
#include "app/VoiceCommandsWiring.h"
#include "meetings/core/MeetingsRequest.h"
#include "meetings/views/MeetingsPage.h"
#include "meetings/views/NewMeetingSheet.h"

#include "support/CountingMonitorOpener.h"
#include "support/SimulatedDesktopInstall.h"
#include "support/TestRunner.h"
#include "support/WindowBackground.h"

#include "platform/NotificationCenter.h"
#include "platform/OnDemandEventMonitorSource.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/memory/MemoryEventMonitorSource.h"
#include "platform/memory/MemoryUrlOpener.h"
#include "platform/memory/MemoryUserNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

inline QStringList verboseLines()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    static const QRegularExpression prefix(QStringLiteral("^.*?(\\[[A-Za-z]+\\] )"));
    for (QString text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        lines << text.replace(prefix, QStringLiteral("\\1"));
    return lines;
}

// Each line is in the log after the one before it.
inline QString missingInOrder(const QStringList &log, const QStringList &order)
{
    qsizetype at = -1;
    for (const QString &line : order) {
        qsizetype found = -1;
        for (qsizetype i = at + 1; i < log.size() && found < 0; ++i)
            if (log.at(i).endsWith(line))
                found = i;
        if (found <= at)
            return QStringLiteral("missing or out of order: ") + line + QLatin1Char('\n') + log.join(QLatin1Char('\n'));
        at = found;
    }
    return {};
}

inline QStringList notAvailableSteps()
{
    filelog::flush();
    QFile f(filelog::logFileURL());
    QStringList steps;
    if (!f.open(QIODevice::ReadOnly))
        return steps;
    static const QRegularExpression line(QStringLiteral("\\[AppDelegate\\] (.+): not available"));
    for (const QString &text : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            steps << m.captured(1);
    }
    return steps;
}

// A GET that does not follow the redirect; its Location.
inline QString locationOf(const QUrl &url)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = nam.get(request);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
        reply->abort();
    const QString location = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    return location;
}

// The running application of one test: the stand-in, the program's services
// over a headless run's platform (fresh settings) and the tray application
// listening on a socket of its own folder, launched.
struct RunningTray {
    enum class Screen { Simulated, Desktops };
    // The services' screen: the simulated desktop's (no windows until a test
    // adds them), or the one a run finds on its desktop.
    explicit RunningTray(Screen screen = Screen::Simulated) : own(makeServices(screen, this->screen)), services(*own) {}
    MemoryUrlOpener opener;
    // The desktop's notifications, which a headless run has none of: the
    // test's own, to see what the service's alerts become.
    MemoryUserNotificationCenter notifications;
    MemoryScreenCapture *screen = nullptr; // the services', when simulated
    std::unique_ptr<AppServices> own;
    AppServices &services;
    devservice::DevService service{{0, 0, true}};
    QTemporaryDir socketDir;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<TrayApplication> tray;
    bool signedIn = false; // a stored session, the onboarding not finished
    // The simulated desktop in place of the headless run's layers, installed
    // over them once the services are.
    SimulatedDesktop *desktop = nullptr;
    std::function<void()> beforeLaunch; // with the services installed
    OnDemandEventMonitorSource::Opener openClickEvents; // unset: none on this platform

    bool start()
    {
        if (!service.start() || !socketDir.isValid())
            return false;
        wiring::installServices(services, true);
        if (desktop)
            testsupport::installSimulatedDesktop(services);
        platform::Layers layers = services.platformLayers();
        layers.urlOpener = &opener;
        layers.notifications = &notifications;
        services.usePlatform(layers);
        wiring::useLocalServer(services.defaults(), service.apiBaseUrl().toString(), service.webBaseUrl().toString());
        UserDefaults &defaults = services.defaults();
        defaults.setBool("vantorix_verbose_logging", true);
        if (signedIn) {
            const auto session = service.signIn(QStringLiteral("ona@example.com"),
                                                services.sessionManager().deviceID());
            if (!services.credentials().saveAccessToken(session.token))
                return false;
            defaults.setString("connected_user_email", session.email);
            defaults.setString("connected_user_id", session.userId);
            defaults.setBool("is_connected_to_webapp", true);
            defaults.setBool("has_completed_onboarding", false);
        }
        if (beforeLaunch)
            beforeLaunch();
        filelog::flush();
        QFile::remove(filelog::logFileURL());
        // A second process finds the running one by this name in its runtime folder.
        instance = std::make_unique<SingleInstance>(socketDir.filePath(SingleInstance::defaultName()));
        if (!instance->listen())
            return false;
        TrayApplication::Options options;
        options.executable = QStringLiteral(VANTORIX_APP_PATH);
        options.executableDir = QCoreApplication::applicationDirPath();
        options.pid = QCoreApplication::applicationPid();
        options.singleInstance = instance.get();
        options.headless = true;
        options.openClickEvents = openClickEvents;
        tray = std::make_unique<TrayApplication>(services, options);
        tray->launch();
        return tray->delegate().isInitialized();
    }
    ~RunningTray()
    {
        if (tray)
            tray->delegate().applicationWillTerminate();
        tray.reset();
        platform::Layers layers = services.platformLayers();
        layers.urlOpener = nullptr;
        layers.notifications = nullptr;
        layers.permissions = nullptr;
        services.usePlatform(layers);
        // The headless secret store lives as long as the process: the next test starts signed out.
        services.credentials().deleteAccessToken();
    }
    wiring::DictationShell &pipeline() { return *tray->dictation(); }

    static std::unique_ptr<AppServices> makeServices(Screen screen, MemoryScreenCapture *&simulated)
    {
        AppServices::Layers layers;
        if (screen == Screen::Simulated) {
            auto capture = std::make_unique<MemoryScreenCapture>();
            simulated = capture.get();
            layers.capture = std::move(capture);
        }
        return std::make_unique<AppServices>(platform::headlessServices(), std::move(layers));
    }

    // `vantorix <url>` as a user's second start; its exit code.
    int secondStart(const QString &url)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), socketDir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(VANTORIX_APP_PATH), {url});
        // The hand-over is answered by this process's event loop.
        if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 15000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
};

// A signed-in start past onboarding with the sidebar's workspace switcher
// shown (the Agents list); the switcher is hidden again when the returned
// guard ends.
inline auto signedInWithTheWorkspaceSwitcher(RunningTray &app)
{
    app.signedIn = true;
    app.beforeLaunch = [&app] {
        app.services.defaults().setBool("has_completed_onboarding", true);
        settings::write(app.services.defaults(), desktopsettings::kShowWorkspaceSwitcher, true);
    };
    return qScopeGuard(
        [&app] { settings::write(app.services.defaults(), desktopsettings::kShowWorkspaceSwitcher, false); });
}

} // namespace
