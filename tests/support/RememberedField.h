#pragma once
// Waits until the insertion side remembers a focused field of another
// process (the field helper, read through the accessibility bus, which lists a
// new application only after a while), asking again on every turn of the
// event loop.

#include "insertion/DictationPasteController.h"

#include <QTest>

namespace testsupport {

inline bool rememberFieldOf(DictationPasteController &controller, qint64 pid, int timeoutMs = 15000)
{
    return QTest::qWaitFor(
        [&] {
            controller.rememberFocusedField(200);
            return controller.lastTarget() && controller.lastTarget()->pid == pid;
        },
        timeoutMs);
}

} // namespace testsupport
