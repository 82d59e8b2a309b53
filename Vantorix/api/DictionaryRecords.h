#pragma once
// Dictionary entries and the answers of the words endpoints.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// One entry; time stamps stay the strings the service sent.
struct DictionaryEntryResponse {
    QString id;
    QString word;
    std::optional<QString> definition;
    std::optional<QString> shortcut;
    std::optional<QString> created_at;
    std::optional<QString> updated_at;

    static DictionaryEntryResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const DictionaryEntryResponse &) const = default;
};

// The list answer; "entries" wins over "words" when both are present.
struct DictionaryResponse {
    bool success = false;
    std::optional<QList<DictionaryEntryResponse>> entries;
    std::optional<QList<DictionaryEntryResponse>> words;
    qint64 count = 0;

    static DictionaryResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const DictionaryResponse &) const = default;
};

// The answer of adding or changing an entry.
struct DictionaryWordResponse {
    bool success = false;
    DictionaryEntryResponse word;

    static DictionaryWordResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const DictionaryWordResponse &) const = default;
};
