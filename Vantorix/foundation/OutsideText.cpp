#include "foundation/OutsideText.h"

#include <QTextDocument>

namespace outsidetext {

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

QString toolTip(const QString &text)
{
    const QString shown = bounded(text, kBlockCharacters);
    // Qt guesses whether a tooltip is markup with this very test: a text it
    // reads as plain stays as it is, any other becomes the markup of itself,
    // its characters escaped inside a paragraph that keeps spaces and breaks.
    if (!Qt::mightBeRichText(shown))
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
