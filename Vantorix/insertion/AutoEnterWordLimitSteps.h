#pragma once
// The ladder of word counts that the word-limit editors step through, and the
// rules that turn a step, a mode switch, a drag or a scroll into the limit
// stored for one Auto Enter destination.

#include "foundation/AutoEnterWordLimit.h"

#include <QString>

#include <array>
#include <optional>

class AppSettings;

namespace autoenter {

inline constexpr std::array<qint64, 20> kLimitSteps = {1,  2,  3,  4,  5,  6,  8,  10,  12,  15,
                                                       20, 25, 30, 40, 50, 60, 80, 100, 150, 200};
// The step index that stands for "no limit".
inline constexpr int kNoLimitIndex = int(kLimitSteps.size());

// The largest ladder entry not above the limit's words (0 below 1); no limit gives kNoLimitIndex.
int stepIndex(const std::optional<AutoEnterWordLimit> &limit);
// The entry a step index asks for, from the current one: an at-least limit
// stays within the ladder; an up-to limit (or none) is removed past its top.
std::optional<AutoEnterWordLimit> limitForStep(const std::optional<AutoEnterWordLimit> &current, int index);
// At least → up to 15; up to (or none) → at least 3.
AutoEnterWordLimit toggledMode(const std::optional<AutoEnterWordLimit> &current);
// "No limit", "Up to 7 words", "At least 1 word".
QString accessibilityValueText(const std::optional<AutoEnterWordLimit> &limit);

// Steps of a drag: one per 8 points from where it began, halves away from zero.
int dragSteps(double dx);

// Turns scrolling into steps: a wheel gives one step per event; precise
// (trackpad) deltas one step per 12 points, the rest kept until the gesture ends.
struct ScrollSteps {
    double pending = 0;
    int add(double delta, bool precise, bool gestureEnded);
};

// Stores "up to 15 words" for the key unless it has a limit already; saves only when it stored.
void ensureWordLimit(AppSettings &settings, const QString &key);
// Writes the key's entry (none removes it) and saves, when it differs from the stored one.
void storeWordLimit(AppSettings &settings, const QString &key, const std::optional<AutoEnterWordLimit> &limit);

} // namespace autoenter
