#pragma once
// The chat page's motion, decided apart from its widgets: the send button's
// scale and the spring that carries it there, the message list's follow to
// its bottom, and the page's ease curves.

#include "foundation/ChatMessage.h"

#include <QEasingCurve>
#include <QList>
#include <QString>
#include <optional>

namespace chatpagemotion {

// A damped spring by its response (the undamped period, in seconds) and its
// damping fraction (below one it overshoots, one and above it does not).
struct Spring {
    double response = 0.3;
    double dampingFraction = 0.7;
};

struct SpringState {
    double value = 0;
    double velocity = 0; // per second
};

// The state `seconds` later on its way to `target`, solved exactly, so the
// frame rate changes nothing. Close to the target and nearly still (for
// values of the order of one, such as a scale) it is put at rest on it.
// Zero, negative or non-finite time: the state as it was.
SpringState springStep(SpringState state, double target, double seconds, Spring spring = {});
bool springAtRest(SpringState state, double target);

// The send button: full size with something to send, smaller without.
double sendButtonScale(const QString &text);
struct SendScaleChange {
    double target = 1;
    // Sprung only when the text (as typed, untrimmed) becomes empty or stops being empty.
    bool sprung = false;
};
SendScaleChange sendScaleChange(const QString &before, const QString &after);

// What the message list watches: a change of any of them, after the first
// values, takes it to its bottom.
struct ScrollWatch {
    qsizetype count = 0;
    bool typing = false;
    std::optional<QString> lastContent;
    bool operator==(const ScrollWatch &) const = default;
};
ScrollWatch scrollWatchOf(const QList<ChatMessage> &messages, bool typing);

// The row brought to the bottom edge: the typing row while a reply is awaited.
enum class ScrollTarget { Nothing, TypingRow, LastMessage };
ScrollTarget scrollTargetOf(qsizetype count, bool typing);
// The scroll value that puts a row ending at `rowBottom` at the bottom edge
// of a viewport `viewportHeight` high, within the scroll range.
int scrollValueFor(int rowBottom, int viewportHeight, int minimum, int maximum);

// Cubic Bézier timing: ease-out (0, 0, 0.58, 1) and ease-in-out (0.42, 0, 0.58, 1).
QEasingCurve easeOut();
QEasingCurve easeInOut();

} // namespace chatpagemotion
