#pragma once
// The settings section's rules that are not layout: the usage line of an
// application of the Auto-Enter list and the choices of the item cap.

#include <QList>
#include <QString>

namespace clipboardsettingstext {

// "1 clipboard item", "No recent clipboard history" (0 or less), "12 clipboard items".
QString usageText(qint64 count);
// The cap's choices, in the order shown.
const QList<int> &maxItemChoices();

} // namespace clipboardsettingstext
