#pragma once
// The user's tested typing speed, kept under "testedTypingWPM".

#include "platform/NotificationName.h"

class UserDefaults;

// Speeds above 0 are stored as an integer and synchronised in `defaults`, then
// in every older suite of the application that opens; 0 or less does nothing.
void saveTestedTypingWPM(int wordsPerMinute, UserDefaults &defaults);

// Posted after the typing test stored a speed (on this computer, then again
// when the account answered); the analytics page and the desktop window read it anew.
inline const notifications::Name<> kTypingSpeedPreferenceChanged{QStringLiteral("TypingSpeedPreferenceChanged")};
