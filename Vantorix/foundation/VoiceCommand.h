#pragma once
// The records of the user's voice shortcuts as the service stores them.
//
// A chain of several actions is stored in a shortcut's single action slot:
// the first action's type as action type, and the whole chain as JSON text
// under the reserved configuration key "_actions".

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

using StringMap = QMap<QString, QString>;

// One step of what a shortcut does. Equal when all fields are equal.
struct VoiceCommandAction {
    QString id; // a new random upper-case UUID text when made without one
    QString actionType;
    StringMap actionConfig;

    VoiceCommandAction();
    VoiceCommandAction(QString id, QString actionType, StringMap actionConfig);
    VoiceCommandAction(QString actionType, StringMap actionConfig); // new id

    static VoiceCommandAction fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const VoiceCommandAction &, const VoiceCommandAction &) = default;
};

// One shortcut. Equal when the ids are equal.
struct VoiceCommand {
    static inline const QString kActionsKey = QStringLiteral("_actions");

    QString id;
    QString triggerPhrase; // phrases separated by "|"
    QString matchMode; // "exact", "starts_with" or "contains"
    QString actionType;
    StringMap actionConfig;
    QString iconName;
    QString iconColor;
    bool isEnabled = true;
    qint64 sortOrder = 0;

    static VoiceCommand fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // The phrases between the bars, trimmed, empty ones dropped.
    QStringList triggerPhrases() const;
    // The stored chain, or one action made from the shortcut's own slot. Never empty.
    QList<VoiceCommandAction> actions() const;
    // The (action type, configuration) pair that stores the given chain.
    static std::pair<QString, StringMap> encodeActions(const QList<VoiceCommandAction> &actions);
    // Some action's configuration value contains "{{context}}".
    bool usesContextPlaceholder() const;

    friend bool operator==(const VoiceCommand &a, const VoiceCommand &b) { return a.id == b.id; }
};

// One entry of the catalogue of action types.
struct ActionCatalogEntry {
    QString id;
    QString name;
    QString description;
    QString iconName;
    QString iconColor;
    QString source; // "builtin" for the built-in entries

    static ActionCatalogEntry fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The service's answer when it runs a shortcut itself.
struct VoiceCommandExecuteResult {
    bool success = false;
    QString result;
    QString iconName;
    QString iconColor;
    QString actionType;

    static VoiceCommandExecuteResult fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const VoiceCommandExecuteResult &, const VoiceCommandExecuteResult &) = default;
};
