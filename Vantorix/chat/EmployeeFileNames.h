#pragma once
// An employee's id as the name of its thread file and back. The id comes from
// the user's or the service's records, so it may hold any text: ASCII letters,
// digits, "-", "_" and "." stay as they are, every other byte of its UTF-8
// form is written "%XX", and the names "." and ".." are written in full as
// "%2E" and "%2E%2E". So a thread file never leaves the threads folder.

#include <QString>

namespace employeefiles {

QString fileStem(const QString &employeeId);
QString employeeIdFromStem(const QString &stem);

} // namespace employeefiles
