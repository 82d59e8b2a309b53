#include "clipboard/ClipboardSettingsText.h"

namespace clipboardsettingstext {

QString usageText(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 clipboard item");
    if (count <= 0)
        return QStringLiteral("No recent clipboard history");
    return QString::number(count) + QStringLiteral(" clipboard items");
}

const QList<int> &maxItemChoices()
{
    static const QList<int> choices{25, 50, 100, 200};
    return choices;
}

} // namespace clipboardsettingstext
