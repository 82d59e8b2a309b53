#pragma once
// The one order every list of AI employees shows: pinned first; then the
// latest conversation first, those never messaged after; among those never
// messaged, by name without regard to case in the user's locale. The sort is
// stable: ties keep the stored order. Callers sort a copy of the store's list.

#include "chat/AIEmployee.h"

#include <QList>

namespace employeeorder {

void sortForDisplay(QList<AIEmployee> &employees);
// A sorted copy.
QList<AIEmployee> sortedForDisplay(QList<AIEmployee> employees);

} // namespace employeeorder
