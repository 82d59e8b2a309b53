#pragma once
// Reading the classifier's answers: a multiple-choice answer checked against
// the offered options, the one probability answer, and the words of an
// utterance as the content question counts them.

#include "voicecommands/ChoiceAnswer.h"

#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace tallyformanswers {

// Throws OrvelRouterError::invalidResponse ("malformed choice", "choice
// outside offered options", "inconsistent probabilities").
ChoiceAnswer parseChoice(const QJsonValue &answer, const QStringList &offered);
// {"likelihood": n} with 0 <= n <= 1; anything else: none.
std::optional<double> parseProbability(const QJsonValue &answer);
// Split at white space, surrounding , . ; : ! ? " “ ” trimmed, empty pieces dropped.
QStringList words(const QString &text);

} // namespace tallyformanswers
