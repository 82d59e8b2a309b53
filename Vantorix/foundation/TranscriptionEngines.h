#pragma once
// The transcription engines a user can choose, by stored code and shown name,
// in the order menus list them: the service first, then the on-device ones.

#include <QList>
#include <QPair>
#include <QString>

namespace transcriptionengines {

const QList<QPair<QString, QString>> &all();

// What a row of an engine that cannot run here says, in the settings and the
// status menu alike: "Not available on this computer: <reason>".
QString notAvailableNote(const QString &reason);
// The row's title: "<name> — Not available on this computer: <reason>".
QString notAvailableTitle(const QString &name, const QString &reason);
// The short title where the reason stands apart (a tooltip, a line of its
// own): "<name> — Not available on this computer".
QString notAvailableTitle(const QString &name);

} // namespace transcriptionengines
