#pragma once
// The transcription engines a user can choose, by stored code and shown name,
// in the order menus list them: the service first, then the on-device ones.

#include <QList>
#include <QPair>
#include <QString>

namespace transcriptionengines {

const QList<QPair<QString, QString>> &all();

} // namespace transcriptionengines
