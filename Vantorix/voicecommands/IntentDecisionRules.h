#pragma once
// Turning the classifier's answers into a decision: which answers end the
// classification when invalid and which only leave a field empty, the target
// application, the menu command and the text to type after it.

#include "voicecommands/VoiceRouteContext.h"
#include "voicecommands/VoiceRouteDecision.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class UserDefaults;

namespace intentdecision {

// The clipboard's plain text, read where the caller lives (the GUI thread).
using ClipboardText = std::function<std::optional<QString>()>;

struct Inputs {
    QString utterance;
    VoiceRouteContext context;
    QStringList apps;
    QStringList shortcuts;
    QList<AppMenuAction> menuActions;
    qint64 latencyMs = 0;
    ClipboardText clipboard;
};

// Throws OrvelRouterError for the answers that end a classification.
VoiceRouteDecision decide(const QJsonObject &answers, const Inputs &in);

struct MenuResolution {
    std::optional<AppMenuAction> command;
    std::optional<QString> content;
};
MenuResolution resolveMenu(const QJsonObject &answers, const QString &utterance, const QList<AppMenuAction> &actions,
                           const ClipboardText &clipboard);

// The chosen words as the text to type: none when empty; the clipboard's
// trimmed text for "that", "this", "it" …; else first letter upper-cased.
std::optional<QString> contentText(const QStringList &words, const ClipboardText &clipboard);

// "orvelActionThreshold" clamped to 0.3 … 0.95; 0.6 when absent or not a number.
double actionThreshold(const UserDefaults &defaults);
// "agentCommandEnabled" when stored as a Bool; true otherwise.
bool agentCommandEnabled(const UserDefaults &defaults);

} // namespace intentdecision
