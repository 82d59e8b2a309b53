#include "desktop/EmployeeOrder.h"

#include <QCollator>
#include <algorithm>

namespace employeeorder {

void sortForDisplay(QList<AIEmployee> &employees)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(employees.begin(), employees.end(), [&collator](const AIEmployee &a, const AIEmployee &b) {
        if (a.isPinned != b.isPinned)
            return a.isPinned;
        if (a.lastMessageAt && b.lastMessageAt)
            return *a.lastMessageAt > *b.lastMessageAt;
        if (a.lastMessageAt || b.lastMessageAt)
            return a.lastMessageAt.has_value();
        return collator.compare(a.name, b.name) < 0;
    });
}

QList<AIEmployee> sortedForDisplay(QList<AIEmployee> employees)
{
    sortForDisplay(employees);
    return employees;
}

} // namespace employeeorder
