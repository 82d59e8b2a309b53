#pragma once
// The daemons' Python scripts are the program's own text (compiled in as
// resources); each is written out before it runs.

#include <QString>

namespace daemonscripts {
// The text of a compiled-in script (":/vantorix/localmodels/asr_server.py").
QByteArray scriptText(const QString &resource);
// Writes `resource`'s text to `path` in one step (a reader sees the old file or
// the new one, never a part), in a user-only folder. False when it cannot be
// written; whatever file is there then stays.
bool writeScript(const QString &resource, const QString &path);
}
