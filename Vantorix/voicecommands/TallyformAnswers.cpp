#include "voicecommands/TallyformAnswers.h"

#include "voicecommands/OrvelRouterError.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace tallyformanswers {

ChoiceAnswer parseChoice(const QJsonValue &answer, const QStringList &offered)
{
    const auto malformed = [] { return OrvelRouterError::invalidResponse(QStringLiteral("malformed choice")); };
    if (!answer.isObject())
        throw malformed();
    const QJsonObject o = answer.toObject();
    const QJsonValue choice = o.value(QStringLiteral("choice"));
    const QJsonValue probs = o.value(QStringLiteral("probabilities"));
    const QJsonValue confidence = o.value(QStringLiteral("confidence"));
    if (!choice.isString() || !probs.isObject() || !confidence.isDouble())
        throw malformed();
    ChoiceAnswer result;
    result.choice = choice.toString();
    result.confidence = confidence.toDouble();
    const QJsonObject p = probs.toObject();
    for (auto it = p.begin(); it != p.end(); ++it) {
        if (!it.value().isDouble())
            throw malformed();
        result.probabilities.insert(it.key(), it.value().toDouble());
    }
    const QSet<QString> offeredSet(offered.begin(), offered.end());
    const QList<QString> keys = result.probabilities.keys();
    if (!offeredSet.contains(result.choice) || QSet<QString>(keys.begin(), keys.end()) != offeredSet)
        throw OrvelRouterError::invalidResponse(QStringLiteral("choice outside offered options"));
    const auto inconsistent = [] {
        return OrvelRouterError::invalidResponse(QStringLiteral("inconsistent probabilities"));
    };
    const auto inRange = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    if (!inRange(result.confidence))
        throw inconsistent();
    double sum = 0;
    double largest = 0;
    for (double v : std::as_const(result.probabilities)) {
        if (!inRange(v))
            throw inconsistent();
        sum += v;
        largest = std::max(largest, v);
    }
    if (!(std::abs(sum - 1) < 0.02))
        throw inconsistent();
    if (result.probabilities.value(result.choice) < largest - 0.000001)
        throw inconsistent();
    return result;
}

std::optional<double> parseProbability(const QJsonValue &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonValue v = answer.toObject().value(QStringLiteral("likelihood"));
    if (!v.isDouble())
        return std::nullopt;
    const double p = v.toDouble();
    if (!std::isfinite(p) || p < 0 || p > 1)
        return std::nullopt;
    return p;
}

QStringList words(const QString &text)
{
    static const QString trimmed = QStringLiteral(",.;:!?\"\u201C\u201D");
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList out;
    for (const QString &piece : text.split(space, Qt::SkipEmptyParts)) {
        qsizetype start = 0, end = piece.size();
        while (start < end && trimmed.contains(piece.at(start)))
            ++start;
        while (end > start && trimmed.contains(piece.at(end - 1)))
            --end;
        if (end > start)
            out << piece.mid(start, end - start);
    }
    return out;
}

} // namespace tallyformanswers
