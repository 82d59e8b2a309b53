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

// At most maxCharacters characters of text, the last of them "…" when it was
// cut; a character of two UTF-16 units is never split.
QString bounded(const QString &text, qsizetype maxCharacters);

// A tooltip that shows text as it is written whatever it holds, bounded to a
// block: a text Qt reads as plain is itself, any other the markup of itself
// (escaped, spaces and line breaks kept), so no tag or entity in it is read
// as markup and no image it names is opened. Empty stays empty (no tooltip).
QString toolTip(const QString &text);

// A window title: one line, bounded to a line; "[*]" in it stays as written
// instead of being read as the window's modified mark.
QString windowTitle(const QString &text);

// An accessible name or description: bounded to a block, so the
// accessibility tree never carries a whole long text.
QString accessibleText(const QString &text);

} // namespace outsidetext
