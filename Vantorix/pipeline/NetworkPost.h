#pragma once
// Take uploads over a network access manager: no redirect is followed, and the
// request's transfer time-out bounds the whole answer from the moment the take
// is sent (an answer that has not come by then counts as timed out).

#include "pipeline/HTTPCall.h"

#include "platform/Clock.h"

class QNetworkAccessManager;

HTTPPost networkPost(QNetworkAccessManager &network, Scheduler &scheduler);
