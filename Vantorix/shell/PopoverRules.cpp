#include "shell/PopoverRules.h"

#include "pipeline/DictationFeedback.h"
#include "transcription/DictationLanguages.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace popoverrules {

std::optional<QString> lastDictationText(const QString &transcriptionText)
{
    const QString text = transcriptionText.trimmed();
    if (text.isEmpty() || DictationFeedback::looksLikeErrorMessage(text))
        return std::nullopt;
    return text;
}

double badgeDotDiameter(double iconHeight)
{
    return std::max(0.45 * iconHeight, 7.0);
}

QList<QPair<QString, QString>> orderedLanguages(const QStringList &selection, const QStringList &userLanguages)
{
    QList<QPair<QString, QString>> all;
    for (const auto &row : dictationLanguageTable())
        if (row.first != QLatin1String("auto"))
            all << qMakePair(row.first, row.second);
    QStringList pinned;
    for (const QString &c : selection + userLanguages)
        if (!pinned.contains(c))
            pinned << c;
    QList<QPair<QString, QString>> result;
    QSet<QString> used;
    for (const QString &code : pinned) {
        for (const auto &entry : all)
            if (entry.first == code) {
                result << entry;
                used.insert(code);
                break;
            }
    }
    QList<QPair<QString, QString>> rest;
    for (const auto &entry : all)
        if (!pinned.contains(entry.first))
            rest << entry;
    std::stable_sort(rest.begin(), rest.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    return result + rest;
}

QStringList toggleLanguage(const QStringList &selection, const QString &code, int limit)
{
    QStringList next = selection;
    if (next.contains(code)) {
        next.removeAll(code);
        return next;
    }
    if (next.size() >= limit)
        return selection;
    next << code;
    return next;
}

QList<QPair<QString, QString>> filteredOptions(const QList<QPair<QString, QString>> &options, const QString &search)
{
    if (search.isEmpty())
        return options;
    QList<QPair<QString, QString>> out;
    for (const auto &o : options)
        if (o.second.contains(search, Qt::CaseInsensitive))
            out << o;
    return out;
}

int pickerListHeight(int optionCount)
{
    return std::min(31 * optionCount, 240);
}

bool choosesListRow(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

const QList<Tier> &tiers()
{
    static const QList<Tier> fixed{
        {QStringLiteral("Fast"), QStringLiteral("vx-qwen3-asr-fast"), QStringLiteral("Qwen Fast")},
        {QStringLiteral("Balanced"), QStringLiteral("gpt-transcribe"), QStringLiteral("GPT transcription")},
        {QStringLiteral("Smart"), QStringLiteral("microsoft/mai-transcribe-2"),
         QStringLiteral("Microsoft MAI-Transcribe 2")},
    };
    return fixed;
}

int tierIndex(const QStringList &codes, const QString &selection)
{
    const qsizetype at = codes.indexOf(selection);
    if (at >= 0)
        return int(at);
    return codes.size() > 1 ? 1 : 0;
}

double tierDragPosition(double x, double trackWidth, int count)
{
    double e = (x - 17.0) / trackWidth;
    if (!std::isfinite(e) || e < 0)
        e = 0;
    if (e > 1)
        e = 1;
    const int gaps = std::max(1, count - 1);
    const double f = std::round(gaps * e) / gaps;
    const double pull = std::max(0.0, 1.0 - std::abs(e - f) * trackWidth / 20.0);
    return e + (f - e) * pull * 0.22;
}

int tierReleaseIndex(double position, int count)
{
    const int last = std::max(0, count - 1);
    return std::clamp(int(std::round(last * position)), 0, last);
}

const QStringList &commonDictationLanguages()
{
    static const QStringList codes{"en", "el", "es", "fr", "de", "it", "pt", "ru", "ja", "ko", "zh", "ar", "hi"};
    return codes;
}

QStringList menuLanguageCandidates(const QStringList &selection, const QStringList &userLanguages)
{
    QStringList out;
    for (const QString &c : selection + userLanguages + commonDictationLanguages())
        if (!out.contains(c))
            out << c;
    return out;
}

QPoint popupPosition(const QRect &anchor, const QSize &popup, const QRect &screen)
{
    int x = anchor.right() + 1;
    if (x + popup.width() > screen.right() + 1)
        x = anchor.left() - popup.width();
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - popup.width()));
    const int y = std::clamp(anchor.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - popup.height()));
    return {x, y};
}

} // namespace popoverrules
