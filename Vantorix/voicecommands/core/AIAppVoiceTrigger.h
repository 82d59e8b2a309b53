#pragma once
// Spoken triggers that the transcript routing recognises before dictation:
// the send-to phrases for other AI applications and the phrases that start
// command mode.

#include "platform/SettingsKey.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class UserDefaults;

namespace AIAppVoiceTrigger {

enum class Target { chatGPT, claude, claudeCode };

// One row of the trigger table: the words that start the transcript.
struct Trigger {
    QStringList words;
    Target target;
};
// The table in the order it is tried; the first row that matches decides.
const QList<Trigger> &triggers();

QString displayName(Target target);
// The target's switch (off by default).
const settings::Key<bool> &settingKey(Target target);
// "#10A37F" for ChatGPT, "#D97757" for the two others.
QString accentColor(Target target);
// The logo image the bar flashes ("AppLogoClaude").
QString logoImage(Target target);
// The URL scheme of the target's desktop application ("claude", "codex").
QString applicationScheme(Target target);
// The desktop application's handler must carry this name, when any ("ChatGPT").
QString requiredApplicationName(Target target);

struct Match {
    Target target;
    QString prompt;
};
// The first row whose words start the (trimmed) transcript; none when no row
// matches or when that row's target is switched off (no later row is tried).
std::optional<Match> match(const QString &trimmedText, const UserDefaults &defaults);

// The link that opens a new chat with the prompt: in the desktop application
// or on the web. None when it cannot be built.
std::optional<QUrl> chatURL(Target target, const QString &prompt, bool inApp);

// The words at the very start of the text, case-insensitively, with spaces or
// hyphens between them, not followed by a letter, digit or apostrophe. The
// position after the last word, or none.
std::optional<qsizetype> matchWords(const QStringList &words, const QString &text);

// Drops leading punctuation, dashes and white space and upper-cases the first
// remaining character.
QString cleanPrompt(const QString &text);

} // namespace AIAppVoiceTrigger

namespace CommandModePhrases {
// "command mode", "start listening", … as the whole text, its last words or
// its first words (case and surrounding " .,!?" ignored).
bool isStartPhrase(const QString &text);
}
