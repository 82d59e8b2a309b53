#pragma once
// Where the passage being read lives in the application it came from: the
// element holding it, the offset in that element's text where the passage
// begins, and the passage as spoken (with the line feeds added between
// paragraphs, at `insertions`). A word of the passage (a range of the spoken
// text) maps to a range of the element's text, whose box on screen the
// accessibility service gives.

#include "Lectorine/interface/core/TextAnchorOffsets.h"
#include "Lectorine/interface/core/WordRange.h"
#include "platform/desktop/Accessibility.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

struct ScreenTextAnchor {
    // How the passage is held: at an offset of a text field's own text
    // (found again only in that text), or at a position (element, offset)
    // in a web page's text, found again among the page's texts when the
    // page re-renders it elsewhere.
    enum class Kind { Characters, Markers };

    ElementRef element;
    qint64 start = 0; // the passage's first unit in the element's text
    QList<int> insertions;
    QString text;
    QList<WordRange> words;
    // Before this time (monotonic ms) a lost passage is not looked for
    // again; -1 while it is where it was.
    qint64 lookAgainMs = -1;
    // The part of the screen the passage shows in, kept between words and
    // read again with the next look-up once due (the follow tick, a scroll).
    std::optional<QRectF> view;
    bool viewDue = true;
    Kind kind = Kind::Characters;
    // The web document holding the element (Markers only), and whether it
    // was looked for.
    ElementRef page;
    bool pageLooked = false;
    // The box of the last word found, where a passage found again is
    // looked for first.
    std::optional<QRectF> lastSeen;

    // The element's range of a word of the spoken text.
    TextRange sourceRange(const WordRange &word) const
    {
        const qint64 from = start + textanchor::sourceOffset(word.location, insertions);
        const qint64 to = start + textanchor::sourceOffset(word.end(), insertions);
        return TextRange{from, to - from};
    }
};
