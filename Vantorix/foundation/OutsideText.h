#pragma once
// Text from outside the program (the service, a file, another application)
// on its way to a surface: bounded to what a surface can show before
// anything lays it out, and, where Qt would read it as markup (a tooltip),
// made into the markup of its own plain text. The whole text stays with its
// record; only what is shown is cut, and a cut text ends in "…".

#include <QString>

namespace outsidetext {

// What one line of text shows at most (a title, a name, a facts line): a
// line across a wide screen in a small font.
inline constexpr qsizetype kLineCharacters = 500;
// What a short block shows at most (a row's few lines, a tooltip, an
// accessible name or description).
inline constexpr qsizetype kBlockCharacters = 2000;
// What a whole text shown on demand (an open row) lays out at most.
inline constexpr qsizetype kWholeTextCharacters = 20000;
// What a tooltip shows at most, in lines: a line longer than
// kToolTipLineCharacters counts once for each of them, as it wraps across
// a small screen, so no tooltip is taller than its screen.
inline constexpr int kToolTipLines = 20;
// A tooltip with a line longer than that is made to wrap (Qt lays a plain
// one out on one line, however wide).
inline constexpr qsizetype kToolTipLineCharacters = 100;
// The longest run of characters without a place to break that wrapped
// text keeps: a longer one gets a break opportunity.
inline constexpr qsizetype kUnbrokenRunCharacters = 24;

// At most maxCharacters characters of text, the last of them "…" when it was
// cut; a character of two UTF-16 units is never split.
QString bounded(const QString &text, qsizetype maxCharacters);

// Text for a label that wraps: bounded to maxCharacters, with a zero-width
// space (a place to break, drawn as nothing) after every
// kUnbrokenRunCharacters characters of a run without white space, so the
// label breaks a long word, a link or a run of one letter instead of asking
// for its whole width.
QString wrappable(const QString &text, qsizetype maxCharacters = kBlockCharacters);

// A tooltip that shows text as it is written whatever it holds, bounded to a
// block and to kToolTipLines lines (a cut text ends in "…"): a text Qt reads
// as plain is itself, any other (or one with a line too long for a screen)
// the markup of itself (escaped, spaces and line breaks kept, a long unbroken
// run given places to break), so no tag or entity in it is read as markup, no
// image it names is opened, and it wraps within its screen. Empty stays empty
// (no tooltip).
QString toolTip(const QString &text);

// A window title: one line, bounded to a line; "[*]" in it stays as written
// instead of being read as the window's modified mark.
QString windowTitle(const QString &text);

// An accessible name or description: bounded to a block, so the
// accessibility tree never carries a whole long text.
QString accessibleText(const QString &text);

} // namespace outsidetext
