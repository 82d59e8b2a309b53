#pragma once
// What the AI Employee page is opened with (through the navigation): the
// employee whose conversation it shows. An employee the store does not know
// leaves the selection as it is.

#include <QString>

struct EmployeeChatRequest {
    QString employeeId;
};
