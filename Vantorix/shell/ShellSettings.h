#pragma once
// The settings keys the application shell reads and writes, with their defaults.

#include "platform/UserDefaults.h"

#include <QString>

namespace shellsettings {

template<class T>
struct Key {
    QString name;
    T defaultValue;
};

inline const Key<bool> hasCompletedOnboarding{QStringLiteral("has_completed_onboarding"), false};
inline const Key<bool> isConnectedToWebapp{QStringLiteral("is_connected_to_webapp"), false};
inline const Key<bool> showChatHub{QStringLiteral("vantorix.dev.showChat"), false};
inline const Key<QString> settingsPane{QStringLiteral("vantorix.settingsPane"), QString()};
inline const Key<QString> floatingBarPlacement{QStringLiteral("vantorix.floatingBar.placement"),
                                               QStringLiteral("notch")};
inline const Key<QString> selectedTranslationLanguage{QStringLiteral("selectedTranslationLanguage"), QString()};
inline const Key<bool> translationEnabled{QStringLiteral("translationEnabled"), false};
// The user's dictionary, as the JSON text the desktop window saves.
inline const Key<QString> userDictionary{QStringLiteral("vantorix_dictionary_json"), QString()};

inline bool read(const UserDefaults &d, const Key<bool> &k)
{
    return d.contains(k.name) ? d.boolValue(k.name) : k.defaultValue;
}

inline QString read(const UserDefaults &d, const Key<QString> &k)
{
    return d.string(k.name).value_or(k.defaultValue);
}

inline void write(UserDefaults &d, const Key<bool> &k, bool v)
{
    d.setBool(k.name, v);
}
inline void write(UserDefaults &d, const Key<QString> &k, const QString &v)
{
    d.setString(k.name, v);
}

} // namespace shellsettings
