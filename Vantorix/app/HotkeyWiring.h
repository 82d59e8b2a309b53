#pragma once
// The global hot keys of the running program: one key grabber (X11 when the
// application runs on a display, memory otherwise), the hot-key manager whose
// take callbacks lead to the shell's take handlers, the store of the voice
// shortcuts, the clipboard panels' key handler (its owner, the clipboard
// feature, sets its callbacks and starts it) and the hover inspector's key,
// which posts "ToggleHoverInspector" as the tray's item does.

#include <functional>
#include <memory>

class AppServices;
class HotkeyGrabber;
class HotkeyHandler;
class HotkeyManager;
class InspectorHotkey;
class TakeControl;
class ViewModelTakeModel;
class VoiceHotkeyStore;
class ContentViewModel;

namespace wiring {

struct DictationShell;

// The grabber of the next HotkeyWiring: the X11 one when the services watch
// keys on X11 and there is a display (AppServices::watchKeysOnX11), else one
// that watches no key and says so.
std::unique_ptr<HotkeyGrabber> makeHotkeyGrabber(AppServices &app);

struct HotkeyWiring {
    HotkeyWiring(AppServices &app, ContentViewModel *viewModel, TakeControl *takeControl);
    ~HotkeyWiring();
    HotkeyWiring(const HotkeyWiring &) = delete;
    HotkeyWiring &operator=(const HotkeyWiring &) = delete;

    std::unique_ptr<HotkeyGrabber> grabber;
    std::shared_ptr<ViewModelTakeModel> takeModel;
    std::unique_ptr<VoiceHotkeyStore> store;
    std::unique_ptr<HotkeyManager> manager;
    std::unique_ptr<HotkeyHandler> clipboardKeys;
    std::unique_ptr<InspectorHotkey> inspectorKey;
};

} // namespace wiring
