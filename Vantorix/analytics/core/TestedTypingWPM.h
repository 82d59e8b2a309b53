#pragma once
// The user's tested typing speed, kept under "testedTypingWPM".

class UserDefaults;

// Speeds above 0 are stored as an integer and synchronised in `defaults`, then
// in every older suite of the application that opens; 0 or less does nothing.
void saveTestedTypingWPM(int wordsPerMinute, UserDefaults &defaults);
