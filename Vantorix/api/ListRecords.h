#pragma once
// The user's lists and their items.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct VantorixListItem {
    QString id;
    QString list_id;
    QString content;
    bool is_completed = false;
    qint64 position = 0;
    std::optional<QString> due_date;
    std::optional<QString> notes;
    QString created_at;
    QString updated_at;

    static VantorixListItem fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixListItem &) const = default;
};

struct VantorixList {
    QString id;
    QString title;
    std::optional<QString> color;
    std::optional<QString> icon;
    qint64 position = 0;
    std::optional<qint64> item_count;
    std::optional<QList<VantorixListItem>> items;
    QString created_at;
    QString updated_at;

    static VantorixList fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixList &) const = default;
};

struct ListsResponse {
    bool success = false;
    QList<VantorixList> lists;
    qint64 count = 0;

    static ListsResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const ListsResponse &) const = default;
};

struct SingleListResponse {
    bool success = false;
    VantorixList list;

    static SingleListResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const SingleListResponse &) const = default;
};

struct ListItemsResponse {
    bool success = false;
    QList<VantorixListItem> items;
    qint64 count = 0;

    static ListItemsResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const ListItemsResponse &) const = default;
};

struct SingleListItemResponse {
    bool success = false;
    VantorixListItem item;

    static SingleListItemResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const SingleListItemResponse &) const = default;
};
