#include "pipeline/RecordingMarker.h"

#include <QStringList>

namespace recordingmarker {

QString withoutMarker(const QString &answer)
{
    const QString marker = QString::fromLatin1(kMarker);
    if (!answer.contains(marker))
        return answer;
    QStringList kept;
    const QStringList lines = answer.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0) {
            kept << line;
            continue;
        }
        QString before = line.left(at);
        while (!before.isEmpty() && before.back().isSpace())
            before.chop(1);
        if (!before.isEmpty())
            kept << before;
    }
    // Blank lines the marker's line leaves at the end go with it.
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty())
        kept.removeLast();
    return kept.join(QLatin1Char('\n'));
}

} // namespace recordingmarker
