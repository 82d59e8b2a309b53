#include "chatviews/NewEmployeeForm.h"

#include <QUuid>

namespace newemployee {

const QList<Option> &accentOptions()
{
    static const QList<Option> options{
        {QStringLiteral("#2473F2"), QStringLiteral("Blue")},   {QStringLiteral("#1FB36A"), QStringLiteral("Green")},
        {QStringLiteral("#A855F7"), QStringLiteral("Purple")}, {QStringLiteral("#E94B7C"), QStringLiteral("Pink")},
        {QStringLiteral("#F59E0B"), QStringLiteral("Amber")},  {QStringLiteral("#06B6D4"), QStringLiteral("Cyan")},
        {QStringLiteral("#EF4444"), QStringLiteral("Red")},    {QStringLiteral("#10B981"), QStringLiteral("Emerald")},
    };
    return options;
}

const QList<Option> &avatarSeedOptions()
{
    static const QList<Option> options{
        {QStringLiteral("nova"), QStringLiteral("Nova")}, {QStringLiteral("sofia"), QStringLiteral("Sofia")},
        {QStringLiteral("leo"), QStringLiteral("Leo")},   {QStringLiteral("aria"), QStringLiteral("Aria")},
        {QStringLiteral("iris"), QStringLiteral("Iris")}, {QStringLiteral("kai"), QStringLiteral("Kai")},
        {QStringLiteral("luna"), QStringLiteral("Luna")}, {QStringLiteral("atlas"), QStringLiteral("Atlas")},
        {QStringLiteral("milo"), QStringLiteral("Milo")}, {QStringLiteral("zara"), QStringLiteral("Zara")},
        {QStringLiteral("ezra"), QStringLiteral("Ezra")}, {QStringLiteral("ivy"), QStringLiteral("Ivy")},
    };
    return options;
}

bool canCreate(const FormState &state)
{
    return !state.name.trimmed().isEmpty() && !state.role.trimmed().isEmpty();
}

namespace {
AIEmployee formEmployee(const FormState &state)
{
    AIEmployee e;
    e.avatarSeed = state.selectedSeed;
    e.accentHex = state.selectedAccentHex;
    e.defaultModel = QStringLiteral("gpt-5.6-luna");
    e.voicePersona = VoicePersona::Warm;
    e.status = EmployeeStatus::Idle;
    e.source = EmployeeSource::Local;
    return e;
}
} // namespace

AIEmployee previewEmployee(const FormState &state)
{
    AIEmployee e = formEmployee(state);
    e.id = QStringLiteral("preview");
    e.name = state.name.trimmed().isEmpty() ? QStringLiteral("New") : state.name.trimmed();
    e.role = state.role.trimmed().isEmpty() ? QStringLiteral("Assistant") : state.role.trimmed();
    return e;
}

std::optional<AIEmployee> createEmployee(const FormState &state)
{
    if (!canCreate(state))
        return std::nullopt;
    AIEmployee e = formEmployee(state);
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    e.name = state.name.trimmed();
    e.role = state.role.trimmed();
    e.systemPrompt = state.systemPrompt.trimmed();
    e.refersToId = state.refersToId;
    return e;
}

std::optional<AIEmployee> referredEmployee(const QList<AIEmployee> &existing, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const AIEmployee &e : existing)
        if (e.id == *id)
            return e;
    return std::nullopt;
}

} // namespace newemployee
