#include "app/DictationHotkeys.h"

#include "app/HotkeyWiring.h"

#include "hotkeys/HotkeyManager.h"

DictationHotkeys::DictationHotkeys(std::function<wiring::HotkeyWiring *()> wiring) : m_wiring(std::move(wiring)) {}

void DictationHotkeys::start(Callbacks)
{
    wiring::HotkeyWiring *w = m_wiring ? m_wiring() : nullptr;
    if (!w || !w->manager)
        shellroles::logNotAvailable(QStringLiteral("global hotkeys"));
}

void DictationHotkeys::stopMonitoring()
{
    if (wiring::HotkeyWiring *w = m_wiring ? m_wiring() : nullptr; w && w->manager)
        w->manager->stopMonitoring();
}

void DictationHotkeys::unregisterHotKeys()
{
    if (wiring::HotkeyWiring *w = m_wiring ? m_wiring() : nullptr; w && w->manager)
        w->manager->unregisterHotKeys();
}

void DictationHotkeys::resetTakeState()
{
    if (wiring::HotkeyWiring *w = m_wiring ? m_wiring() : nullptr; w && w->manager)
        w->manager->resetTakeState();
}
