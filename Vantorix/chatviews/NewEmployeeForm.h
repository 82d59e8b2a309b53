#pragma once
// What the new-employee form decides: whether it may create, the preview of
// the employee as it will look, and the employee it hands on. The form stores
// nothing itself; its presenter adds the employee to the store.

#include "chat/AIEmployee.h"

#include <QList>
#include <QString>
#include <optional>

namespace newemployee {

struct Option {
    QString value; // the hex colour or the avatar seed
    QString label;
};
const QList<Option> &accentOptions();
const QList<Option> &avatarSeedOptions();

struct FormState {
    QString name;
    QString role;
    QString systemPrompt;
    std::optional<QString> refersToId;
    QString selectedSeed = QStringLiteral("nova");
    QString selectedAccentHex = QStringLiteral("#2473F2");
};

bool canCreate(const FormState &state);
AIEmployee previewEmployee(const FormState &state);
// The employee the form creates; none while it may not.
std::optional<AIEmployee> createEmployee(const FormState &state);
// The employee the new one refers to, among the roster.
std::optional<AIEmployee> referredEmployee(const QList<AIEmployee> &existing, const std::optional<QString> &id);

} // namespace newemployee
