#include "voicecommands/VoiceIntent.h"

#include <QStringList>

namespace voiceintent {

namespace {
struct IntentRow {
    VoiceIntent intent;
    const char *raw;
    const char *symbol;
};
constexpr IntentRow kIntentRows[] = {
    {VoiceIntent::dictation, "dictation", "text.cursor"},
    {VoiceIntent::openApp, "open_app", "app.badge"},
    {VoiceIntent::browser, "browser", "globe"},
    {VoiceIntent::shortcut, "shortcut", "square.stack.3d.up"},
    {VoiceIntent::system, "system", "gearshape"},
    {VoiceIntent::agent, "agent", "sparkles"},
    {VoiceIntent::appAction, "app_action", "filemenu.and.selection"},
    {VoiceIntent::showActions, "show_actions", "list.bullet.rectangle"},
};
} // namespace

QString rawValue(VoiceIntent intent)
{
    for (const IntentRow &row : kIntentRows)
        if (row.intent == intent)
            return QString::fromLatin1(row.raw);
    return {};
}

std::optional<VoiceIntent> fromRaw(const QString &raw)
{
    for (const IntentRow &row : kIntentRows)
        if (raw == QLatin1String(row.raw))
            return row.intent;
    return std::nullopt;
}

const QList<VoiceIntent> &all()
{
    static const QList<VoiceIntent> intents = [] {
        QList<VoiceIntent> list;
        for (const IntentRow &row : kIntentRows)
            list << row.intent;
        return list;
    }();
    return intents;
}

const QList<QString> &offeredRawValues()
{
    static const QList<QString> offered = [] {
        QList<QString> list;
        for (const IntentRow &row : kIntentRows)
            if (row.intent != VoiceIntent::agent)
                list << QString::fromLatin1(row.raw);
        return list;
    }();
    return offered;
}

QString symbol(VoiceIntent intent)
{
    for (const IntentRow &row : kIntentRows)
        if (row.intent == intent)
            return QString::fromLatin1(row.symbol);
    return {};
}

} // namespace voiceintent
