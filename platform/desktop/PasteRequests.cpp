#include "platform/desktop/PasteRequests.h"

#include <QStringList>

bool isTextTarget(const QString &target)
{
    static const QStringList kTextTargets{QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"),
                                          QStringLiteral("TEXT"), QStringLiteral("COMPOUND_TEXT"),
                                          QStringLiteral("C_STRING")};
    return kTextTargets.contains(target) || target.startsWith(QLatin1String("text/plain"));
}
