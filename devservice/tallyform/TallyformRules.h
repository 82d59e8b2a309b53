#pragma once
// The stand-in's fixed answers: every question of a request answered with a
// valid distribution ("open <app>" is open_app with that app, "run my <name>"
// one of the offered shortcuts, "volume up",
// "mute" … are system actions, the title of an offered menu command is that
// command, anything else is dictation).

#include <QJsonObject>

namespace devservice::tallyformrules {

QJsonObject answer(const QJsonObject &request);

} // namespace devservice::tallyformrules
