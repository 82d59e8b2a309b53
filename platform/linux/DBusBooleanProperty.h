#pragma once
// A Boolean property of another program on the session bus, read without
// blocking (two seconds at the most).

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace dbusproperty {

// `done` gets the property's value, or nothing when the program does not
// answer or answers with anything but a Boolean; it is not called once
// `context` is gone.
void readBoolean(const QString &service, const QString &path, const QString &interface, const QString &property,
                 QObject *context, std::function<void(std::optional<bool>)> done);

} // namespace dbusproperty
