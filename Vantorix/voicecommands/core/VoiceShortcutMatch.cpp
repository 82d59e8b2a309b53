#include "voicecommands/core/VoiceShortcutMatch.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace voiceshortcuts {

namespace {

struct ShortcutCandidate {
    const VoiceCommand *command;
    QString phrase;
    qsizetype length;
};

// The position after the first n user-perceived characters of the text.
qsizetype afterPerceived(const QString &text, qsizetype n)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text.size();
        position = next;
    }
    return position;
}

} // namespace

qsizetype perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

std::optional<VoiceShortcutMatch> match(const QList<VoiceCommand> &commands, const QString &transcript)
{
    const QString text = transcript.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    std::vector<ShortcutCandidate> candidates;
    for (const VoiceCommand &command : commands)
        for (const QString &phrase : command.triggerPhrases())
            candidates.push_back({&command, phrase, perceivedLength(phrase)});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ShortcutCandidate &a, const ShortcutCandidate &b) { return a.length > b.length; });
    for (const ShortcutCandidate &c : candidates) {
        if (c.phrase.isEmpty())
            continue;
        const QString &mode = c.command->matchMode;
        if (mode == QLatin1String("exact")) {
            if (text.compare(c.phrase, Qt::CaseInsensitive) == 0)
                return VoiceShortcutMatch{*c.command, QString()};
        } else if (mode == QLatin1String("starts_with")) {
            if (text.startsWith(c.phrase, Qt::CaseInsensitive))
                return VoiceShortcutMatch{*c.command, text.mid(afterPerceived(text, c.length)).trimmed()};
        } else if (mode == QLatin1String("contains")) {
            const qsizetype at = text.indexOf(c.phrase, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                const QString joined = text.left(at) + QLatin1Char(' ') + text.mid(at + c.phrase.size());
                return VoiceShortcutMatch{*c.command, joined.trimmed()};
            }
        }
    }
    return std::nullopt;
}

} // namespace voiceshortcuts
