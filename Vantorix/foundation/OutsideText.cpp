#include "foundation/OutsideText.h"

#include <QTextDocument>

#include <algorithm>

namespace outsidetext {

namespace {

// Zero-width space: a place to break a line, drawn as nothing.
constexpr QChar kBreakOpportunity(0x200B);

// text with a zero-width space after every `run` characters of a run
// without white space (never inside a pair of units nor before a mark).
QString withBreaks(const QString &text, qsizetype run)
{
    QString out;
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out.append(c);
        if (c.isSpace() || c == kBreakOpportunity) {
            length = 0;
            continue;
        }
        if (c.isHighSurrogate())
            continue;
        ++length;
        if (length >= run && i + 1 < text.size() && !text.at(i + 1).isMark() && !text.at(i + 1).isSpace()) {
            out.append(kBreakOpportunity);
            length = 0;
        }
    }
    return out;
}

} // namespace

QString bounded(const QString &text, qsizetype maxCharacters)
{
    if (text.size() <= maxCharacters)
        return text;
    if (maxCharacters <= 0)
        return QString();
    qsizetype keep = maxCharacters - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

QString wrappable(const QString &text, qsizetype maxCharacters)
{
    return withBreaks(bounded(text, maxCharacters), kUnbrokenRunCharacters);
}

QString toolTip(const QString &text)
{
    QString shown = bounded(text, kBlockCharacters);
    // At most so many lines, a long line counting once per its share of them.
    int lines = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= shown.size(); ++i) {
        if (i < shown.size() && shown.at(i) != QLatin1Char('\n'))
            continue;
        const qsizetype length = i - lineStart;
        const int share = int(std::max<qsizetype>(1, (length + kToolTipLineCharacters - 1) / kToolTipLineCharacters));
        if (lines + share > kToolTipLines) {
            // Cut where the room runs out: inside this line, or at the end
            // of the one before when none is left.
            shown = bounded(shown, lineStart + (kToolTipLines - lines) * kToolTipLineCharacters);
            break;
        }
        lines += share;
        lineStart = i + 1;
    }
    // Qt wraps a tooltip only when it reads it as markup, and breaks a line
    // only where it may: a long line gets places to break, and makes the
    // tooltip markup, so that it wraps within its screen.
    bool longLine = false;
    for (qsizetype start = 0; start < shown.size() && !longLine;) {
        qsizetype end = shown.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = shown.size();
        longLine = end - start > kToolTipLineCharacters;
        start = end + 1;
    }
    if (longLine)
        shown = withBreaks(shown, kUnbrokenRunCharacters);
    // Qt guesses whether a tooltip is markup with this very test: a text it
    // reads as plain stays as it is, any other becomes the markup of itself,
    // its characters escaped inside a paragraph that keeps spaces and breaks.
    if (!longLine && !Qt::mightBeRichText(shown))
        return shown;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

QString windowTitle(const QString &text)
{
    QString line = bounded(text, kLineCharacters);
    for (QChar &c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    // Qt reads "[*]" as the modified mark and "[*][*]" as a written "[*]".
    return line.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString accessibleText(const QString &text)
{
    return bounded(text, kBlockCharacters);
}

} // namespace outsidetext
