#pragma once
// The chat models a chat view offers in its picker: the service's list
// (GET <API origin>/vantorix/models, its "chat" array), with the on-device
// model always listed once and last, and which model each view selects after
// a fetch, after a failure and when the employee shown changes. The list and
// the selection are the view's own; nothing is stored.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

namespace chatmodels {

inline const QString kOnDeviceModelId = QStringLiteral("local-gemma-4-e2b");
inline const QString kOnDeviceModelName = QStringLiteral("Gemma 4 E2B (local)");
inline const QString kFallbackModelId = QStringLiteral("gpt-5.6-luna");
inline const QString kFallbackModelName = QStringLiteral("Luna");

// (code, name) in the picker's order.
using ModelList = QList<QPair<QString, QString>>;

struct ModelEntry {
    QString code;
    QString name;
    bool isDefault = false;
    bool operator==(const ModelEntry &) const = default;
};

// The response's "chat" entries in order; none when the body is not JSON, has
// no "chat" array, or an entry lacks a string "code" or "name".
std::optional<QList<ModelEntry>> decodeModels(const QByteArray &body);

// Every entry with the on-device code left out, the on-device entry appended last.
ModelList withOnDeviceModel(const ModelList &models);
ModelList pairsOf(const QList<ModelEntry> &entries);

// The request's address: the API origin and "/vantorix/models". None when it
// is no web address, or plain http to another host than this computer.
std::optional<QUrl> modelsURL(const QString &apiBase);

struct ModelChoice {
    ModelList models;
    QString selected;
    bool operator==(const ModelChoice &) const = default;
};

// The chat page after a fetch: the first flagged entry, else the first, else "".
ModelChoice pageAfterSuccess(const QList<ModelEntry> &entries);
// The employee chat after a fetch: the selection stays when listed, else the first entry.
ModelChoice employeeAfterSuccess(const QString &selected, const QList<ModelEntry> &entries);
// After a failed fetch: an empty list becomes the fallback server model and
// the on-device one (the page also selects the fallback); a list stays.
ModelChoice pageAfterFailure(const ModelChoice &current);
ModelChoice employeeAfterFailure(const ModelChoice &current);

} // namespace chatmodels
