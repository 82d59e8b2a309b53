#pragma once
// What an utterance is for: text to type, or one kind of command. The raw
// values are the options offered to the classifier, the keys of a decision's
// distribution and the words the logs print.

#include <QList>
#include <QString>
#include <optional>

enum class VoiceIntent { dictation, openApp, browser, shortcut, system, agent, appAction, showActions };

namespace voiceintent {
QString rawValue(VoiceIntent intent);
// Exact and case-sensitive; any other text has no intent.
std::optional<VoiceIntent> fromRaw(const QString &raw);
// Every intent in declaration order.
const QList<VoiceIntent> &all();
// The options of the intent question: every intent but the agent's.
const QList<QString> &offeredRawValues();
// The symbol the floating bar flashes for an executed intent.
QString symbol(VoiceIntent intent);
} // namespace voiceintent
