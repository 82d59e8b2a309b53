#include "Lectorine/interface/ScreenWordLookup.h"

#include "Lectorine/interface/PassageSearch.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "Lectorine/interface/core/ScreenGeometry.h"
#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "platform/desktop/Accessibility.h"

#include <algorithm>

namespace screenwordlookup {

namespace {

QString spokenWord(const ScreenTextAnchor &anchor, const WordRange &range)
{
    QString word = anchor.text.mid(range.location, range.length);
    word.replace(QChar(0xFFFC), QLatin1Char(' '));
    return word;
}

qint64 nowOf(Clock *clock)
{
    return clock ? clock->monotonicMs() : 0;
}

// A field's passage moved within its text (an edit above it, a reflow): it
// is looked for around the spoken word in the field's whole text.
QCoro::Task<bool> findInField(Accessibility &accessibility, std::shared_ptr<ScreenTextAnchor> anchor, WordRange range)
{
    const TextRange source = anchor->sourceRange(range);
    QCoro::Task<ElementState> reading = accessibility.state(anchor->element, ElementState::Detail::Text,
                                                            ScreenSelectionReader::kTimeoutMs);
    const ElementState state = co_await reading;
    if (!state.exists || !state.value)
        co_return false;
    const int before = std::max(0, range.location - kContextUnits);
    const std::optional<int> at = textanchor::locate(anchor->text.mid(before, range.location - before),
                                                     anchor->text.mid(range.location, range.length + kContextUnits),
                                                     *state.value, int(source.location));
    if (!at)
        co_return false;
    anchor->start = *at - textanchor::sourceOffset(range.location, anchor->insertions);
    verboseLog(QStringLiteral("[ScreenWordLookup] The passage moved; found again at %1").arg(*at));
    co_return true;
}

} // namespace

QCoro::Task<Lookup> lookUp(Accessibility &accessibility, std::shared_ptr<ScreenTextAnchor> anchor, WordRange range)
{
    const TextRange source = anchor->sourceRange(range);
    if (source.location < 0)
        co_return Lookup{Lookup::Kind::NoBounds, {}};
    const bool withView = anchor->viewDue || !anchor->view;
    const ElementRef element = anchor->element;
    QCoro::Task<Accessibility::TextPlace> asking = accessibility.textPlace(element, source, withView);
    Accessibility::TextPlace place = co_await asking;
    if (withView && element == anchor->element) {
        anchor->view = place.view;
        anchor->viewDue = false;
    }
    if (!place.text)
        co_return Lookup{Lookup::Kind::Lost, {}};
    place.text->replace(QChar(0xFFFC), QLatin1Char(' '));
    if (*place.text != spokenWord(*anchor, range))
        co_return Lookup{Lookup::Kind::Lost, {}};
    if (!place.bounds || !screengeometry::isWordSized(*place.bounds))
        co_return Lookup{Lookup::Kind::NoBounds, {}};
    anchor->lastSeen = *place.bounds;
    co_return Lookup{Lookup::Kind::Found, *place.bounds};
}

QCoro::Task<std::optional<QRectF>> bounds(Accessibility &accessibility, Clock *clock,
                                          std::shared_ptr<ScreenTextAnchor> anchor, WordRange range)
{
    // Is the passage on a web page? Asked at its first look-up, while the
    // element it came from still stands (a page that re-renders the passage
    // takes that element away).
    if (!anchor->pageLooked) {
        anchor->pageLooked = true;
        QCoro::Task<ElementRef> finding = accessibility.webDocumentOf(anchor->element);
        anchor->page = co_await finding;
        if (anchor->page)
            anchor->kind = ScreenTextAnchor::Kind::Markers;
    }
    QCoro::Task<Lookup> looking = lookUp(accessibility, anchor, range);
    const Lookup first = co_await looking;
    if (first.kind == Lookup::Kind::Found)
        co_return first.word;
    if (first.kind == Lookup::Kind::NoBounds)
        co_return std::nullopt;
    if (anchor->lookAgainMs >= 0 && nowOf(clock) < anchor->lookAgainMs)
        co_return std::nullopt;
    bool found = false;
    if (anchor->kind == ScreenTextAnchor::Kind::Markers) {
        QCoro::Task<bool> searching = passagesearch::findPassageAgain(accessibility, clock, anchor, range.location);
        found = co_await searching;
    } else {
        QCoro::Task<bool> searching = findInField(accessibility, anchor, range);
        found = co_await searching;
    }
    if (found) {
        anchor->lookAgainMs = -1;
        anchor->viewDue = true;
        QCoro::Task<Lookup> again = lookUp(accessibility, anchor, range);
        const Lookup second = co_await again;
        if (second.kind == Lookup::Kind::Found)
            co_return second.word;
        co_return std::nullopt;
    }
    if (anchor->lookAgainMs < 0)
        verboseLog(QStringLiteral("[ScreenWordLookup] Lost the passage at character %1: its words are not on the page")
                       .arg(range.location));
    anchor->lookAgainMs = nowOf(clock) + kLookAgainMs;
    co_return std::nullopt;
}

} // namespace screenwordlookup
