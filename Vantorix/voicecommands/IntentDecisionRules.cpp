#include "voicecommands/IntentDecisionRules.h"

#include "voicecommands/OrvelRouterError.h"
#include "voicecommands/TallyformAnswers.h"
#include "voicecommands/TallyformRequestBody.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "agent/core/AgentSettings.h"
#include "foundation/FileLog.h"

#include "platform/UserDefaults.h"

#include <cmath>

namespace intentdecision {

using tallyformanswers::parseChoice;

namespace {
const QString kNoneChoice = QStringLiteral("NONE");

QStringList withNone(QStringList options)
{
    options << kNoneChoice;
    return options;
}

std::optional<QString> contentFrom(const QJsonObject &answers, const QString &utterance, const ClipboardText &clipboard)
{
    const QStringList words = tallyformanswers::words(utterance);
    if (words.size() < 2)
        return std::nullopt;
    ChoiceAnswer content;
    try {
        content = parseChoice(answers.value(QStringLiteral("content_start")),
                              tallyformbody::contentStartOptions(int(words.size())));
    } catch (const OrvelRouterError &) {
        return std::nullopt;
    }
    bool ok = false;
    const int n = content.choice.toInt(&ok);
    if (!ok || content.probabilities.value(kNoneChoice) >= intentthresholds::kNoContent)
        return std::nullopt;
    return contentText(words.mid(n), clipboard);
}

QStringList menuPaths(const QList<AppMenuAction> &actions)
{
    QStringList paths;
    for (const AppMenuAction &a : actions)
        paths << a.path;
    return paths;
}

std::optional<AppMenuAction> menuNamed(const QList<AppMenuAction> &actions, const QString &path)
{
    for (const AppMenuAction &a : actions)
        if (a.path == path)
            return a;
    return std::nullopt;
}
} // namespace

VoiceRouteDecision decide(const QJsonObject &answers, const Inputs &in)
{
    VoiceRouteDecision d;
    d.utterance = in.utterance;
    d.latencyMs = in.latencyMs;
    const ChoiceAnswer intent = parseChoice(answers.value(QStringLiteral("intent")), voiceintent::offeredRawValues());
    d.intent = voiceintent::fromRaw(intent.choice).value_or(VoiceIntent::dictation);
    d.intentConfidence = intent.confidence;
    d.probabilities = intent.probabilities;
    d.intentProbability = intent.probabilities.value(intent.choice, 0);
    d.addressedToComputer =
        tallyformanswers::parseProbability(answers.value(QStringLiteral("addressed_to_computer"))).value_or(0);

    switch (d.intent) {
    case VoiceIntent::openApp: {
        const ChoiceAnswer app = parseChoice(answers.value(QStringLiteral("app_target")), withNone(in.apps));
        if (app.choice != kNoneChoice) {
            d.appName = app.choice;
            d.appProbability = app.probabilities.value(app.choice, 0);
        }
        break;
    }
    case VoiceIntent::shortcut:
        if (!in.shortcuts.isEmpty()) {
            const ChoiceAnswer s = parseChoice(answers.value(QStringLiteral("shortcut_target")),
                                               withNone(in.shortcuts));
            if (s.choice != kNoneChoice) {
                d.shortcutName = s.choice;
                d.shortcutProbability = s.probabilities.value(s.choice, 0);
            }
        }
        break;
    case VoiceIntent::system: {
        QStringList options;
        for (SystemAction a : systemaction::all())
            options << systemaction::rawValue(a);
        const ChoiceAnswer s = parseChoice(answers.value(QStringLiteral("system_action")), withNone(options));
        d.systemAction = systemaction::fromRaw(s.choice);
        d.systemProbability = d.systemAction ? s.probabilities.value(s.choice, 0) : 0;
        break;
    }
    default:
        break;
    }

    if (!in.apps.isEmpty()) {
        try {
            QStringList options = in.apps;
            options.prepend(QStringLiteral("FRONTMOST"));
            const ChoiceAnswer target = parseChoice(answers.value(QStringLiteral("action_app")), options);
            const auto p = target.probabilities.constFind(target.choice);
            if (target.choice != QLatin1String("FRONTMOST") && p != target.probabilities.constEnd()
                && *p >= intentthresholds::kTargetApp && target.choice != in.context.frontmostApp)
                d.targetApp = target.choice;
        } catch (const OrvelRouterError &) {}
    }

    if (d.intent == VoiceIntent::appAction && !in.menuActions.isEmpty()) {
        const ChoiceAnswer menu = parseChoice(answers.value(QStringLiteral("menu_item")),
                                              withNone(menuPaths(in.menuActions)));
        d.menuAction = menu.choice == kNoneChoice ? std::nullopt : menuNamed(in.menuActions, menu.choice);
        d.menuProbability = d.menuAction ? menu.probabilities.value(menu.choice, 0) : 0;
        d.contentToType = contentFrom(answers, in.utterance, in.clipboard);
    }

    verboseLog(QStringLiteral("[OrvelIntentRouter] '%1' → %2 p=%3 conf=%4 addressed=%5 app=%6 sys=%7 menu=%8 (%9 ms)")
                   .arg(d.utterance, voiceintent::rawValue(d.intent), QString::number(d.intentProbability, 'f', 2),
                        QString::number(d.intentConfidence, 'f', 2), QString::number(d.addressedToComputer, 'f', 2),
                        d.appName.value_or(QStringLiteral("-")),
                        d.systemAction ? systemaction::rawValue(*d.systemAction) : QStringLiteral("-"),
                        d.menuAction ? d.menuAction->path : QStringLiteral("-"), QString::number(d.latencyMs)));
    return d;
}

MenuResolution resolveMenu(const QJsonObject &answers, const QString &utterance, const QList<AppMenuAction> &actions,
                           const ClipboardText &clipboard)
{
    const ChoiceAnswer menu = parseChoice(answers.value(QStringLiteral("menu_item")), withNone(menuPaths(actions)));
    MenuResolution r;
    if (menu.choice != kNoneChoice)
        r.command = menuNamed(actions, menu.choice);
    r.content = contentFrom(answers, utterance, clipboard);
    return r;
}

std::optional<QString> contentText(const QStringList &words, const ClipboardText &clipboard)
{
    const QString joined = words.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return std::nullopt;
    static const QStringList clipboardPhrases = {QStringLiteral("that"),         QStringLiteral("this"),
                                                 QStringLiteral("it"),           QStringLiteral("the selection"),
                                                 QStringLiteral("my clipboard"), QStringLiteral("the clipboard")};
    if (clipboardPhrases.contains(joined.toLower())) {
        const std::optional<QString> text = clipboard ? clipboard() : std::nullopt;
        if (!text)
            return std::nullopt;
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    }
    return joined.left(1).toUpper() + joined.mid(1);
}

double actionThreshold(const UserDefaults &defaults)
{
    const QVariant v = defaults.object(voicecommandssettings::kOrvelActionThreshold.name);
    const int type = v.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
        || type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Float;
    if (!number)
        return voicecommandssettings::kOrvelActionThreshold.fallback;
    const double value = v.toDouble();
    if (std::isnan(value) || value < 0.3)
        return 0.3;
    return std::min(value, 0.95);
}

bool agentCommandEnabled(const UserDefaults &defaults)
{
    const QVariant v = defaults.object(agentsettings::kCommandEnabled.name);
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

} // namespace intentdecision
