#include "hotkeys/HotkeySettings.h"

#include "platform/UserDefaults.h"

namespace hotkeysettings {

bool read(UserDefaults &defaults, const Key<bool> &key)
{
    return defaults.contains(key.name) ? defaults.boolValue(key.name) : key.defaultValue;
}

QString read(UserDefaults &defaults, const Key<QString> &key)
{
    return defaults.string(key.name).value_or(key.defaultValue);
}

} // namespace hotkeysettings
