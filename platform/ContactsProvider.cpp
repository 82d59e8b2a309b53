#include "platform/ContactsProvider.h"

QString ContactsProvider::statusName(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return QStringLiteral("notDetermined");
    case AuthorizationStatus::Restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::Denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::Authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("unknown");
}
