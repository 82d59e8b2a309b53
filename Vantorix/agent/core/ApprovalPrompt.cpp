#include "agent/core/ApprovalPrompt.h"

namespace {
std::optional<QString> trimmedMember(const QVariantMap &m, const QString &key)
{
    const QVariant v = m.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}
} // namespace

std::optional<ApprovalPrompt> ApprovalPrompt::fromMessage(const QVariantMap &m, const QString &defaultRespondURL)
{
    const std::optional<QString> token = trimmedMember(m, QStringLiteral("token"));
    if (!token)
        return std::nullopt;
    ApprovalPrompt p;
    p.token = *token;
    const QVariant type = m.value(QStringLiteral("response_type"));
    if (type.typeId() == QMetaType::QString)
        p.responseType = type.toString();
    if (const auto q = trimmedMember(m, QStringLiteral("question")))
        p.question = *q;
    const QVariant options = m.value(QStringLiteral("options"));
    if (options.typeId() == QMetaType::QStringList) {
        p.options = options.toStringList();
    } else if (options.typeId() == QMetaType::QVariantList) {
        QStringList list;
        bool allStrings = true;
        for (const QVariant &o : options.toList()) {
            allStrings = allStrings && o.typeId() == QMetaType::QString;
            list << o.toString();
        }
        if (allStrings)
            p.options = list;
    }
    p.draft = trimmedMember(m, QStringLiteral("draft")).value_or(QString());
    p.respondURL = trimmedMember(m, QStringLiteral("respond_url")).value_or(defaultRespondURL);
    if (const auto name = trimmedMember(m, QStringLiteral("workflow_name")))
        p.workflowName = *name;
    p.initialText = p.responseType == QLatin1String("edit_draft") ? p.draft : QString();
    return p;
}

bool ApprovalPrompt::takesKeyboard() const
{
    return responseType == QLatin1String("free_text") || responseType == QLatin1String("edit_draft");
}
