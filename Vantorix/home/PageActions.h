#pragma once
// What the home and history pages hand to the rest of the program: the
// clipboard, the paste into the last application, a toast, and the notice
// that the dictionary changed. Each may be left empty (then nothing happens).

#include "foundation/ToastType.h"

#include <QString>
#include <functional>

struct HomePageActions {
    // Puts the text on the clipboard as plain text.
    std::function<void(const QString &text)> copy;
    // Types the text into the field last used in another application; the
    // outcome arrives as a toast.
    std::function<void(const QString &text)> paste;
    std::function<void(const QString &message, ToastType type, double longestSeconds)> toast;
    std::function<void()> dictionaryChanged;
};
