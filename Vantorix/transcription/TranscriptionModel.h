#pragma once
// One entry of the service's transcription model catalogue, and the copy of the
// last good catalogue kept in the standard settings suite.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class UserDefaults;

struct TranscriptionModel {
    QString code;
    QString name;
    QString description;
    std::optional<QString> tier;
    std::optional<QString> icon;
    bool featured = false;
    std::optional<QString> shortName; // JSON "displayName"
    std::optional<QString> stop;
    std::optional<qint64> stopOrder;
    bool live = false;
    std::optional<double> pricePerMinuteUsd;
    bool isDefault = false; // JSON "default"

    // Throws json::DecodingError.
    static TranscriptionModel fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // The label pickers show: the short name when present, else the name.
    QString shortLabel() const { return shortName.value_or(name); }

    bool operator==(const TranscriptionModel &) const = default;

    // Throws json::DecodingError when the array or any of its elements is bad.
    static QList<TranscriptionModel> decodeList(const QByteArray &jsonArrayText);
    static QByteArray encodeList(const QList<TranscriptionModel> &models);

    // An empty list is not written and leaves the previous copy in place.
    static void saveCatalogCache(const QList<TranscriptionModel> &models, UserDefaults &defaults);
    // Empty when the key is missing or the stored data does not decode.
    static QList<TranscriptionModel> loadCachedCatalog(const UserDefaults &defaults);
};
