#pragma once
// Playbooks and their examples.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct VantorixPlaybookExample {
    QString id;
    QString playbook_id;
    QString input;
    QString output;
    qint64 position = 0;
    QString created_at;

    static VantorixPlaybookExample fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixPlaybookExample &) const = default;
};

struct VantorixPlaybook {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> system_prompt;
    std::optional<QStringList> trigger_phrases;
    std::optional<qint64> example_count;
    std::optional<QList<VantorixPlaybookExample>> examples;
    QString created_at;
    QString updated_at;

    static VantorixPlaybook fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixPlaybook &) const = default;
};

struct PlaybooksResponse {
    bool success = false;
    QList<VantorixPlaybook> playbooks;
    qint64 count = 0;

    static PlaybooksResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const PlaybooksResponse &) const = default;
};

struct SinglePlaybookResponse {
    bool success = false;
    VantorixPlaybook playbook;

    static SinglePlaybookResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const SinglePlaybookResponse &) const = default;
};

struct PlaybookExampleResponse {
    bool success = false;
    VantorixPlaybookExample example;

    static PlaybookExampleResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const PlaybookExampleResponse &) const = default;
};
