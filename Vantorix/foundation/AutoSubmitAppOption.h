#pragma once
// One row of the settings list of applications for Auto Enter.

#include <QString>

struct AutoSubmitAppOption {
    QString id; // the folded key of the application name
    QString appName; // the name shown
    qint64 usageCount = 0;
    bool isEnabled = false;

    friend bool operator==(const AutoSubmitAppOption &, const AutoSubmitAppOption &) = default;
};
