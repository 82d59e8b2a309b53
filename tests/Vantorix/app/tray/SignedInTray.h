#pragma once
// The program as main() builds it (TrayApplication over a headless run's
// platform, offscreen windows) against the stand-in, signed in past
// onboarding; a test fills the stand-in's data between prepare() and start().

#include "app/AccountWindows.h"
#include "app/AppServices.h"
#include "app/ServiceWiring.h"
#include "app/TrayApplication.h"
#include "desktop/views/DesktopWindow.h"
#include "devservice/DevService.h"
#include "devservice/DevServiceState.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "shell/SingleInstance.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct SignedInTray {
    MemoryUrlOpener opener;
    std::unique_ptr<AppServices> own = std::make_unique<AppServices>(platform::headlessServices());
    AppServices &services = *own;
    devservice::DevService service{{0, 0, true}};
    QTemporaryDir socketDir;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<TrayApplication> tray;
    QString userId;

    bool prepare()
    {
        if (!service.start() || !socketDir.isValid())
            return false;
        wiring::installServices(services, true);
        platform::Layers layers = services.platformLayers();
        layers.urlOpener = &opener;
        services.usePlatform(layers);
        wiring::useLocalServer(services.defaults(), service.apiBaseUrl().toString(), service.webBaseUrl().toString());
        const auto session = service.signIn(QStringLiteral("ona@example.com"), services.sessionManager().deviceID());
        if (!services.credentials().saveAccessToken(session.token))
            return false;
        userId = session.userId;
        UserDefaults &defaults = services.defaults();
        defaults.setString("connected_user_email", session.email);
        defaults.setString("connected_user_id", session.userId);
        defaults.setBool("is_connected_to_webapp", true);
        defaults.setBool("has_completed_onboarding", true);
        return true;
    }
    devservice::UserData &data() { return service.state().data(userId); }
    bool start()
    {
        filelog::flush();
        QFile::remove(filelog::logFileURL());
        instance = std::make_unique<SingleInstance>(socketDir.filePath(SingleInstance::defaultName()));
        if (!instance->listen())
            return false;
        TrayApplication::Options options;
        options.executableDir = QCoreApplication::applicationDirPath();
        options.pid = QCoreApplication::applicationPid();
        options.singleInstance = instance.get();
        options.headless = true;
        tray = std::make_unique<TrayApplication>(services, options);
        tray->launch();
        return tray->delegate().isInitialized();
    }
    ~SignedInTray()
    {
        if (tray)
            tray->delegate().applicationWillTerminate();
        tray.reset();
        platform::Layers layers = services.platformLayers();
        layers.urlOpener = nullptr;
        services.usePlatform(layers);
        services.credentials().deleteAccessToken();
    }
    wiring::DictationShell &pipeline() { return *tray->dictation(); }
    // The desktop window, shown at its size.
    DesktopWindow *window()
    {
        wiring::DictationShell &d = pipeline();
        d.accountWindows->showDesktopWindow();
        if (!QTest::qWaitFor([&] { return d.accountWindows->isDesktopWindowVisible(); }))
            return nullptr;
        return &d.accountWindows->desktopWindow();
    }
};
