#pragma once
// What the Meetings page is opened with: the name of the call the call
// detector offered notes for (its new meeting sheet opens for that call);
// empty: the page alone.

#include <QString>

struct MeetingsRequest {
    QString askedCall;
};
