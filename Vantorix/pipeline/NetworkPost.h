#pragma once
// Take uploads over a connection of their own (api/TakeUpload): no proxy, no
// redirect followed, head and body in one write without Nagle's delay. The
// request's transfer time-out bounds the whole answer from the moment the take
// is out; an answer that has not come by then counts as timed out. A refusal
// (401/403) that raced a renewal of the token goes once more with the new one.

#include "pipeline/HTTPCall.h"

#include "api/TakeUpload.h"

#include "platform/Clock.h"

#include <memory>

class UploadConnections;

// With connections, an upload goes on the connection opened ahead to its
// origin when there is one.
HTTPPost takeUploadPost(Scheduler &scheduler, TakeUpload::RenewedToken renewedToken = {},
                        std::shared_ptr<UploadConnections> connections = {});
