#pragma once
// What the History page is opened with (through the navigation): the
// application whose dictations it lists (the page's application filter).

#include <QString>

struct HistoryRequest {
    QString application;
};
