#pragma once
// Which surface shows a take, as the user chose it.

#include <QList>
#include <QString>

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

} // namespace floatingbarplacement
