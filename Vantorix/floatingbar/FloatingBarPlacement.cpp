#include "floatingbar/FloatingBarPlacement.h"

#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/NotchGeometry.h"

#include "platform/UserDefaults.h"

namespace floatingbarplacement {

const QList<FloatingBarPlacement> &allCases()
{
    static const QList<FloatingBarPlacement> cases{FloatingBarPlacement::Notch, FloatingBarPlacement::Bottom,
                                                   FloatingBarPlacement::Glow};
    return cases;
}

QString rawValue(FloatingBarPlacement placement)
{
    switch (placement) {
    case FloatingBarPlacement::Notch:
        return QStringLiteral("notch");
    case FloatingBarPlacement::Bottom:
        return QStringLiteral("bottom");
    case FloatingBarPlacement::Glow:
        return QStringLiteral("glow");
    }
    return QStringLiteral("notch");
}

FloatingBarPlacement fromRawValue(const QString &raw)
{
    for (FloatingBarPlacement p : allCases())
        if (raw == rawValue(p))
            return p;
    return FloatingBarPlacement::Notch;
}

FloatingBarPlacement current(const UserDefaults &defaults)
{
    const QVariant stored = defaults.object(floatingbarsettings::kPlacement.name);
    if (stored.typeId() != QMetaType::QString)
        return FloatingBarPlacement::Notch;
    return fromRawValue(stored.toString());
}

bool storeShownDefault(UserDefaults &defaults, const ScreenProvider &screens)
{
    if (settings::contains(defaults, floatingbarsettings::kPlacement) || NotchGeometry::current(screens))
        return false;
    settings::write(defaults, floatingbarsettings::kPlacement, rawValue(FloatingBarPlacement::Bottom));
    return true;
}

} // namespace floatingbarplacement
