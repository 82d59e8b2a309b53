#pragma once
// The bodies of the two classification requests: the full one (intent,
// addressed, system action and, as the lists allow, application, target
// application, menu command, content and Shortcut) and the narrower menu
// request for an application just brought to the front.

#include "voicecommands/VoiceRouteContext.h"

#include <QJsonObject>
#include <QStringList>

namespace tallyformbody {

QJsonObject classification(const QString &model, const QString &utterance, const VoiceRouteContext &context,
                           const QStringList &apps, const QStringList &shortcuts, const QStringList &menuPaths);
QJsonObject menuRequest(const QString &model, const QString &utterance, const QString &appName,
                        const QStringList &menuPaths);
// The "content_start" options for an utterance of this many words: "1" … n-1, "NONE".
QStringList contentStartOptions(int wordCount);

} // namespace tallyformbody
