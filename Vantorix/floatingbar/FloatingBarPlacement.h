#pragma once
// Which surface shows a take, as the user chose it.

#include <QList>
#include <QString>

class ScreenProvider;
class UserDefaults;

enum class FloatingBarPlacement { Notch, Bottom, Glow };

namespace floatingbarplacement {

// In the pickers' order.
const QList<FloatingBarPlacement> &allCases();
QString rawValue(FloatingBarPlacement placement);
// Exact, case-sensitive match of a raw value; anything else is the notch.
FloatingBarPlacement fromRawValue(const QString &raw);
// Read afresh on every call.
FloatingBarPlacement current(const UserDefaults &defaults);
// The design a user has not chosen is the one that shows: the Island shows
// as Floating where no screen has a notch, so there Floating is stored (and
// the pickers show it chosen). A stored choice is kept. True when it stored.
bool storeShownDefault(UserDefaults &defaults, const ScreenProvider &screens);

} // namespace floatingbarplacement
