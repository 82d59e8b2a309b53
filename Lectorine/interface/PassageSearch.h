#pragma once
// Finding a passage of a web page again once the page moved it (re-rendered,
// reflowed, or scrolled a list of items around): the page's texts are
// searched for up to three distinctive words near the word being read; each
// place they occur is scored by how much of the passage's text matches around
// it, the best five are checked against a wider context (the text of the
// place's containers, climbed up to the page), and the best of those, the
// visible one before a hidden one and the one nearer the last word seen
// before a farther one, becomes the passage's new start.

#include "Lectorine/interface/ScreenTextAnchor.h"

#include <QCoro/QCoroTask>

#include <memory>

class Accessibility;
class Clock;

namespace passagesearch {

// One search takes at most this long, in all.
inline constexpr int kDeadlineMs = 400;
// Texts asked of the page per word searched for, places verified per word,
// units compared each way, containers climbed, the largest container
// compared, and the context a place is widened to on each side.
inline constexpr int kMostTexts = 80;
inline constexpr int kVerifiedPlaces = 5;
inline constexpr int kMatchLimit = 160;
inline constexpr int kMostClimbs = 8;
inline constexpr qint64 kLargestContainer = 40000;
inline constexpr int kWideContext = 200;

// Re-anchors a passage of a web page (kind Markers with its page) at the
// word at `textOffset` of its text; true when it moved the anchor. Nothing
// changes when the search fails or runs out of time.
QCoro::Task<bool> findPassageAgain(Accessibility &accessibility, Clock *clock, std::shared_ptr<ScreenTextAnchor> anchor,
                                   int textOffset);

} // namespace passagesearch
