#pragma once
// Whether the signed-in account is the staff account: both addresses trimmed
// and lower-cased; an empty setting or an empty address is never staff.

#include <QString>
#include <optional>

namespace staffaccount {

bool isStaffAccountEmail(const std::optional<QString> &email, const QString &staffAddress);

} // namespace staffaccount
