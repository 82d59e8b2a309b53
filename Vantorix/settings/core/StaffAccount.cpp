#include "settings/core/StaffAccount.h"

namespace staffaccount {

bool isStaffAccountEmail(const std::optional<QString> &email, const QString &staffAddress)
{
    const QString staff = staffAddress.trimmed().toLower();
    const QString address = email.value_or(QString()).trimmed().toLower();
    return !staff.isEmpty() && !address.isEmpty() && address == staff;
}

} // namespace staffaccount
