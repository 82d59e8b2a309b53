#include "Lectorine/interface/PassageSearch.h"

#include "Lectorine/engine/ScreenNarrator.h"
#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "platform/desktop/Accessibility.h"

#include <algorithm>
#include <cmath>

namespace passagesearch {

namespace {

struct Place {
    ElementRef element;
    QString text;
    int match = 0;
    int score = 0;
};

// The place's text with enough of the page around it: its containers'
// texts, climbed while the occurrence has fewer than 200 units before it or
// after its start, each only when the landmark stands at the same place in
// it; the text compared and where the place's text starts in it.
struct Context {
    QString text;
    qint64 start = 0;
};

bool enoughContext(const Context &c, int match)
{
    return c.start + match >= kWideContext && c.text.size() - c.start - match >= kWideContext;
}

QCoro::Task<Context> widenContext(Accessibility &accessibility, const Place &place, QString core)
{
    Context context{place.text, 0};
    if (enoughContext(context, place.match))
        co_return context;
    QCoro::Task<QList<Accessibility::EnclosingText>> climbing = accessibility.enclosingTexts(place.element, kMostClimbs,
                                                                                             kLargestContainer);
    const QList<Accessibility::EnclosingText> containers = co_await climbing;
    for (const Accessibility::EnclosingText &container : containers) {
        const qint64 at = container.offset + place.match;
        if (container.offset < 0 || container.text.size() < at + core.size()
            || QStringView(container.text).mid(at, core.size()) != QStringView(core))
            break;
        context = Context{container.text, container.offset};
        if (enoughContext(context, place.match))
            break;
    }
    co_return context;
}

} // namespace

QCoro::Task<bool> findPassageAgain(Accessibility &accessibility, Clock *clock, std::shared_ptr<ScreenTextAnchor> anchor,
                                   int textOffset)
{
    if (anchor->kind != ScreenTextAnchor::Kind::Markers || !anchor->page)
        co_return false;
    const std::optional<int> index = ScreenNarrator::wordIndex(textOffset, anchor->words);
    if (!index)
        co_return false;
    auto now = [clock] { return clock ? clock->monotonicMs() : 0; };
    const qint64 deadline = now() + kDeadlineMs;
    const QString &text = anchor->text;
    const int needed = textanchor::nonSpaceUnits(text);
    const ElementRef page = anchor->page;
    // The landmarks around the word, then those of the word and the words
    // after it alone: a reading that crossed from one element into the
    // next (a heading into its paragraph) is found by the new element's
    // own words.
    QList<std::pair<QString, int>> landmarks = textanchor::landmarkWords(*index, anchor->words, text);
    for (const auto &landmark : textanchor::landmarkWords(0, anchor->words.mid(*index), text))
        if (!landmarks.contains(landmark))
            landmarks.append(landmark);
    for (const auto &[core, offset] : std::as_const(landmarks)) {
        QCoro::Task<QList<Accessibility::PageText>> asking = accessibility.pageTextsHolding(page, core, kMostTexts);
        const QList<Accessibility::PageText> texts = co_await asking;
        // Every occurrence of the word on the page, scored by the passage's
        // text around it.
        QList<Place> places;
        for (const Accessibility::PageText &found : texts) {
            if (now() > deadline)
                co_return false;
            if (found.text.isEmpty())
                continue;
            for (qsizetype m = found.text.indexOf(core); m >= 0; m = found.text.indexOf(core, m + 1)) {
                const textanchor::Extent e = textanchor::matchExtent(text, offset, found.text, int(m), kMatchLimit);
                places.append(Place{found.element, found.text, int(m), e.forward + e.backward});
            }
        }
        const qsizetype placesFound = places.size();
        std::stable_sort(places.begin(), places.end(),
                         [](const Place &a, const Place &b) { return a.score > b.score; });
        places = places.mid(0, kVerifiedPlaces);
        const int n = int(core.size());
        const int required = std::min(n + 24, needed);
        // The best of those that still match in a wider context.
        std::optional<Place> best;
        int bestTotal = -1;
        bool bestVisible = false;
        double bestDistance = 0;
        // The word sought must stand in the place's own text where the
        // landmark puts it: a landmark of the paragraph before (a heading)
        // would anchor the passage where its next words are not.
        const WordRange sought = anchor->words.at(*index);
        QString soughtWord = text.mid(sought.location, sought.length);
        soughtWord.replace(QChar(0xFFFC), QLatin1Char(' '));
        const qint64 soughtFrom = textanchor::sourceOffset(sought.location, anchor->insertions)
            - textanchor::sourceOffset(offset, anchor->insertions);
        for (const Place &place : std::as_const(places)) {
            if (now() > deadline)
                co_return false;
            QString there = place.text.mid(place.match + soughtFrom, sought.length);
            there.replace(QChar(0xFFFC), QLatin1Char(' '));
            if (place.match + soughtFrom < 0 || there != soughtWord)
                continue;
            QCoro::Task<Context> widening = widenContext(accessibility, place, core);
            const Context context = co_await widening;
            const textanchor::Extent e = textanchor::matchExtent(text, offset, context.text,
                                                                 int(context.start + place.match), kMatchLimit);
            if (e.forward < n || e.forward + e.backward < required)
                continue;
            QCoro::Task<std::optional<QRectF>> bounding = accessibility.textBounds(
                place.element, TextRange{0, qint64(place.text.size())});
            const std::optional<QRectF> box = co_await bounding;
            const bool visible = box && box->width() >= 2 && box->height() >= 6;
            const double distance = box && anchor->lastSeen
                ? std::abs(box->center().x() - anchor->lastSeen->center().x())
                    + std::abs(box->center().y() - anchor->lastSeen->center().y())
                : 0;
            const int total = e.forward + e.backward;
            const bool better = total > bestTotal
                || (total == bestTotal
                    && ((visible && !bestVisible) || (visible == bestVisible && distance < bestDistance)));
            if (better) {
                best = place;
                bestTotal = total;
                bestVisible = visible;
                bestDistance = distance;
            }
        }
        if (!best)
            continue;
        verboseLog(QStringLiteral("[PassageSearch] Found the passage again at character %1, among %2 places")
                       .arg(textOffset)
                       .arg(placesFound));
        // The landmark's offset in the passage now maps to its match
        // location in the new element's text.
        anchor->element = best->element;
        anchor->start = best->match - textanchor::sourceOffset(offset, anchor->insertions);
        anchor->lastSeen.reset();
        anchor->view.reset();
        anchor->viewDue = true;
        co_return true;
    }
    co_return false;
}

} // namespace passagesearch
