#pragma once
// Starts a task that nobody awaits (a background refresh, a check started by a
// button). A task left alone keeps running, but an exception it throws would be
// dropped without a word; this one logs it, under the verbose switch, with the
// caller's tag ("[RuntimeConfigManager] refresh").

#include <QCoroTask>
#include <QString>

void startDetached(QCoro::Task<void> task, const QString &tag);
