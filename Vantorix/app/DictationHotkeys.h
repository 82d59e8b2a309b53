#pragma once
// The hot-key role of the application delegate over the pipeline's own global
// hot keys (shell/HotkeyWiring.h): they start with the pipeline and lead to its
// take handlers, so start() only checks that they exist; the termination and
// restart steps stop them.

#include "shell/ShellRoles.h"

#include <functional>

namespace wiring {
struct HotkeyWiring;
}

class DictationHotkeys : public shellroles::Hotkeys {
public:
    explicit DictationHotkeys(std::function<wiring::HotkeyWiring *()> wiring);
    void start(Callbacks callbacks) override;
    void stopMonitoring() override;
    void unregisterHotKeys() override;
    void resetTakeState() override;

private:
    std::function<wiring::HotkeyWiring *()> m_wiring;
};
