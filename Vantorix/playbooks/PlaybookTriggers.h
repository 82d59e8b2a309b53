#pragma once
// The details editor's trigger phrases as one comma-separated text.

#include <QString>
#include <QStringList>

namespace playbooktriggers {

// Split at every comma, each piece trimmed, blank pieces dropped; order and
// repeats kept.
QStringList split(const QString &text);
// The phrases with ", " between them.
QString join(const QStringList &phrases);

} // namespace playbooktriggers
