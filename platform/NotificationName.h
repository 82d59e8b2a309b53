#pragma once
// A typed notice of the notification center: its name and the payload it
// carries (notifications::Name<> carries none). Each notice is declared once,
// in the header of the subsystem that owns it (the one that posts it, or the
// lowest one that hears it), as a constant beside its payload struct:
//
//     struct SessionInvalidation { QString reason; };
//     inline const notifications::Name<SessionInvalidation> kSessionInvalidated{
//         QStringLiteral("VantorixSessionInvalidated")};
//
// Posters and observers name that constant, so the compiler checks the payload
// and the graph of targets shows who hears whom; scripts/check-structure
// refuses a literal name passed to post or observe. The text is what the log
// and the tests see; it never changes.

#include <QString>

namespace notifications {

// The payload of a notice that carries nothing.
struct NoPayload {};

template<class Payload = NoPayload>
struct Name {
    QString text;
};

} // namespace notifications
