#pragma once
// Whether the signed-in address is the configured staff address: both trimmed
// of white space and line breaks and compared without letter case. An empty
// configured address matches nobody.

#include <QString>

bool isStaffAccountEmail(const QString &email, const QString &staffAddress);
