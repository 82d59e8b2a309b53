#pragma once
// Spoken takes for the dictation tests on a private desktop: sentences spoken
// into sound files the virtual microphone plays, and one take held on the
// dictation key (Right Ctrl, through XTest as a keyboard sends it) while one
// of them plays.

#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace xtest {
class Keyboard;
}

namespace desktop {

class App;

// One sound file for each sentence, in `dir`; empty when one could not be made.
QStringList speakSentences(const QTemporaryDir &dir, const QStringList &sentences);
// One take: the dictation key held from before the sample plays until it has
// played; false (the key released) when the take did not start or listen.
bool dictateOnce(App &app, xtest::Keyboard &keys, const QString &sample);
// The window in front's process, as the window manager names it.
qint64 activeWindowPid();

} // namespace desktop
