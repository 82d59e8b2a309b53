#pragma once
// The read-aloud reader's settings keys, in the standard suite. Stored names
// and fallbacks never change: users' settings files rely on them.

#include "platform/SettingsKey.h"

#include <QString>
#include <QVariantMap>

namespace readersettings {

using settings::Key;

inline const Key<bool> kEnabled{QStringLiteral("screenReaderEnabled"), false};
inline const Key<bool> kShowsButton{QStringLiteral("screenReaderButton"), true};
inline const Key<QString> kShortcut{QStringLiteral("screenReaderShortcut"), QStringLiteral("commandOptionR")};
// Two-letter language → stored voice ("ms:" and a catalogue name).
inline const Key<QVariantMap> kVoices{QStringLiteral("screenReaderVoices"), {}};
inline const Key<double> kSpeed{QStringLiteral("screenReaderSpeed"), 1.0};
inline const Key<bool> kBarAtTop{QStringLiteral("screenReaderBarAtTop"), true};
inline const Key<bool> kAutoScroll{QStringLiteral("screenReaderAutoScroll"), true};
inline const Key<bool> kOffersArticles{QStringLiteral("screenReaderArticles"), true};
// The cloud voice's region as the user typed it.
inline const Key<QString> kAzureRegion{QStringLiteral("screenReaderAzureRegion"), QString()};
// Where the cloud voice is asked instead of the public service (the
// stand-in on loopback, from --local-speech); empty: the public service.
inline const Key<QString> kLocalSpeechURL{QStringLiteral("vantorix.dev.localSpeechURL"), QString()};
// The speech browser's executable given with --speech-browser; empty: the
// vendor's install path or its names on PATH.
inline const Key<QString> kSpeechBrowserPath{QStringLiteral("vantorix.dev.speechBrowserPath"), QString()};
// The reader asked the desktop for accessibility once.
inline const Key<bool> kAskedAccess{QStringLiteral("screenReaderAskedAccess"), false};

} // namespace readersettings
