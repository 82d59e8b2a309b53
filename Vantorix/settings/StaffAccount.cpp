#include "settings/StaffAccount.h"

bool isStaffAccountEmail(const QString &email, const QString &staffAddress)
{
    const QString staff = staffAddress.trimmed().toLower();
    return !staff.isEmpty() && email.trimmed().toLower() == staff;
}
