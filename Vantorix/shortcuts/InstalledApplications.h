#pragma once
// The applications the shortcut editor's application picker lists: the
// desktop's entries (SystemControl::installedApplications, where the user's
// folder wins over the system's and hidden entries are left out), one per
// desktop-file id, sorted by name ignoring case. The scan runs on a worker.

#include "foundation/VoiceCommand.h"

#include "platform/SystemControl.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace installedapps {

QList<DesktopEntryApplication> forPicker(const QList<DesktopEntryApplication> &entries);
// Asks the system on a worker thread; `system` must outlive the task.
QCoro::Task<QList<DesktopEntryApplication>> scan(SystemControl &system);
// What an "open_app" step stores of the chosen application.
StringMap stepValues(const DesktopEntryApplication &app);

} // namespace installedapps
