#pragma once
// Where a word of the passage being read shows on screen now, through the
// accessibility service: the word's text where the anchor says it is (is it
// still that word?) and its box, asked together in one call, with the
// passage's visible area when that is due (kept between words otherwise).
// A word that is no longer where the anchor says makes the passage lost: it
// is then looked for again, at most once a second, in the field's text or,
// for a passage of a web page, among the page's texts.

#include "Lectorine/interface/ScreenTextAnchor.h"

#include <QCoro/QCoroTask>
#include <QRectF>

#include <memory>
#include <optional>

class Accessibility;
class Clock;

namespace screenwordlookup {

// A lost passage is looked for at most once in this time, by the text
// around the spoken word (this many units each side, in a field).
inline constexpr int kLookAgainMs = 1000;
inline constexpr int kContextUnits = 60;

struct Lookup {
    // Found: the word is there and has a box. NoBounds: it is there (or lies
    // before the passage's start) but has no usable box. Lost: the text there
    // is not the word.
    enum class Kind { Found, NoBounds, Lost };
    Kind kind = Kind::Lost;
    QRectF word;
};

// One look-up without any search. Renews the anchor's view when due.
QCoro::Task<Lookup> lookUp(Accessibility &accessibility, std::shared_ptr<ScreenTextAnchor> anchor, WordRange range);

// The word's box, or none; a lost passage is looked for again (once a
// second at most; `clock` none: every time) and, found, the word looked up
// there once more.
QCoro::Task<std::optional<QRectF>> bounds(Accessibility &accessibility, Clock *clock,
                                          std::shared_ptr<ScreenTextAnchor> anchor, WordRange range);

} // namespace screenwordlookup
