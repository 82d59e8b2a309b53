#pragma once
// The user's workspaces and companies.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct VantorixWorkspace {
    QString id;
    QString name;
    std::optional<QString> kind;

    static VantorixWorkspace fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixWorkspace &) const = default;
};
size_t qHash(const VantorixWorkspace &v, size_t seed = 0);

struct VantorixCompany {
    QString id;
    QString name;
    std::optional<QString> slug;
    std::optional<QString> logo_url;

    static VantorixCompany fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixCompany &) const = default;
};
size_t qHash(const VantorixCompany &v, size_t seed = 0);

struct VantorixContexts {
    QList<VantorixWorkspace> workspaces;
    QList<VantorixCompany> companies;
    std::optional<QString> active_company_id;

    static VantorixContexts fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixContexts &) const = default;
};
