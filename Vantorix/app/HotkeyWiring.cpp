#include "app/HotkeyWiring.h"

#include "app/AppServices.h"

#include "hotkeys/HotkeyHandler.h"
#include "hotkeys/HotkeyManager.h"
#include "hotkeys/InspectorHotkey.h"
#include "hotkeys/ViewModelTakeModel.h"
#include "hotkeys/VoiceHotkeyStore.h"

#include "insertion/AppSettings.h"
#include "foundation/FileLog.h"
#include "pipeline/TakeControl.h"
#include "shell/ShellRoles.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/hotkeys/linux/LinuxHotkeyGrabber.h"

namespace wiring {

std::unique_ptr<HotkeyGrabber> makeHotkeyGrabber(AppServices &app)
{
    if (app.watchesKeysOnX11() && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        auto x11 = std::make_unique<LinuxHotkeyGrabber>(app.clock(), LinuxHotkeyGrabber::Options{});
        if (x11->isValid()) {
            if (!x11->functionKeyGrabbed())
                verboseLog(QStringLiteral("[HotkeyWiring] The function key's stand-in is held by another program; "
                                          "holding it also reaches the focused application"));
            if (!x11->detectableAutoRepeat())
                verboseLog(QStringLiteral("[HotkeyWiring] The X server did not turn detectable auto-repeat on"));
            return x11;
        }
        verboseLog(QStringLiteral("[HotkeyWiring] No X keyboard service (XInput 2.2 and XKB); keys are not watched"));
        return std::make_unique<UnavailableHotkeyGrabber>(app.clock());
    }
    verboseLog(QStringLiteral("[HotkeyWiring] system-wide keys: not available (no X11 desktop)"));
    return std::make_unique<UnavailableHotkeyGrabber>(app.clock());
}

HotkeyWiring::HotkeyWiring(AppServices &app, ContentViewModel *viewModel, TakeControl *takeControl)
    : grabber(makeHotkeyGrabber(app)), takeModel(std::make_shared<ViewModelTakeModel>(viewModel))
{
    UserDefaults &defaults = app.defaults();
    NotificationCenter &notifications = app.notifications();
    // The store first: it rewrites shortcuts stored in the older form before anyone reads them.
    store = std::make_unique<VoiceHotkeyStore>(defaults);
    manager = std::make_unique<HotkeyManager>(
        HotkeyManager::Services{*grabber, *store, defaults, notifications, app.scheduler()});
    manager->setViewModel(takeModel);
    if (takeControl) {
        QObject::connect(manager.get(), &HotkeyManager::startRecordingRequested, takeControl,
                         &TakeControl::handleHotkeyPress);
        QObject::connect(manager.get(), &HotkeyManager::stopRecordingRequested, takeControl,
                         &TakeControl::stopRecordingAndTranscribe);
        QObject::connect(manager.get(), &HotkeyManager::cancelRecordingRequested, takeControl,
                         &TakeControl::cancelRecording);
    }
    QObject::connect(manager.get(), &HotkeyManager::recordingModeChanged, manager.get(), [](RecordingMode mode) {
        verboseLog(QStringLiteral("[HotkeyWiring] Recording mode changed to %1").arg(recordingModeName(mode)));
    });
    clipboardKeys = std::make_unique<HotkeyHandler>(*grabber, app.settings());
    inspectorKey = std::make_unique<InspectorHotkey>(*grabber);
    QObject::connect(inspectorKey.get(), &InspectorHotkey::pressed, inspectorKey.get(),
                     [center = &notifications] { center->post(shellroles::kToggleHoverInspector); });
}

HotkeyWiring::~HotkeyWiring()
{
    inspectorKey.reset();
    clipboardKeys.reset();
    manager.reset();
}

} // namespace wiring
