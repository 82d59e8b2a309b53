#include "insertion/AutoEnterWordLimitSteps.h"

#include "insertion/AppSettings.h"

#include <cmath>

namespace autoenter {

int stepIndex(const std::optional<AutoEnterWordLimit> &limit)
{
    if (!limit)
        return kNoLimitIndex;
    int index = 0;
    for (int i = 0; i < int(kLimitSteps.size()); ++i) {
        if (kLimitSteps[size_t(i)] <= limit->words)
            index = i;
    }
    return index;
}

std::optional<AutoEnterWordLimit> limitForStep(const std::optional<AutoEnterWordLimit> &current, int index)
{
    const bool atLeast = current && current->atLeast;
    index = std::max(index, 0);
    if (atLeast)
        index = std::min(index, kNoLimitIndex - 1);
    else if (index >= kNoLimitIndex)
        return std::nullopt;
    return AutoEnterWordLimit{atLeast, kLimitSteps[size_t(index)]};
}

AutoEnterWordLimit toggledMode(const std::optional<AutoEnterWordLimit> &current)
{
    if (current && current->atLeast)
        return {false, 15};
    return {true, 3};
}

QString accessibilityValueText(const std::optional<AutoEnterWordLimit> &limit)
{
    if (!limit)
        return QStringLiteral("No limit");
    return (limit->atLeast ? QStringLiteral("At least ") : QStringLiteral("Up to ")) + QString::number(limit->words)
        + (limit->words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

int dragSteps(double dx)
{
    return int(std::lround(dx * 0.125));
}

int ScrollSteps::add(double delta, bool precise, bool gestureEnded)
{
    int steps = 0;
    if (!precise) {
        steps = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    } else {
        pending += delta;
        steps = int(std::trunc(pending / 12.0));
        pending -= 12.0 * steps;
    }
    if (gestureEnded)
        pending = 0;
    return steps;
}

void storeWordLimit(AppSettings &settings, const QString &key, const std::optional<AutoEnterWordLimit> &limit)
{
    if (settings.wordLimit(key) == limit)
        return;
    AutoEnterWordLimits limits = settings.autoSubmitWordLimits();
    if (limit)
        limits.insert(key, *limit);
    else
        limits.remove(key);
    settings.setAutoSubmitWordLimits(limits);
    settings.save();
}

void ensureWordLimit(AppSettings &settings, const QString &key)
{
    if (!settings.wordLimit(key))
        storeWordLimit(settings, key, AutoEnterWordLimit{false, 15});
}

} // namespace autoenter
