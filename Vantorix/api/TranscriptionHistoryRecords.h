#pragma once
// A page of the user's dictation history.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct TranscriptionHistoryItemResponse {
    QString id;
    std::optional<QString> result;
    std::optional<double> duration;
    std::optional<QString> active_app;
    std::optional<QString> language;
    std::optional<QString> model;
    QString status;
    QString created_at;
    std::optional<QString> completed_at;
    std::optional<qint64> word_count;
    std::optional<QString> platform;

    static TranscriptionHistoryItemResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const TranscriptionHistoryItemResponse &) const = default;
};

struct TranscriptionHistoryResponse {
    bool success = false;
    QList<TranscriptionHistoryItemResponse> transcriptions;
    qint64 count = 0;
    qint64 limit = 0;
    qint64 offset = 0;
    std::optional<bool> platform_filter;

    // At most limit dictations are read (none: the most a list keeps), so an
    // answer longer than the page asked for is never decoded past it.
    static TranscriptionHistoryResponse fromJson(const QJsonObject &o, qsizetype limit = -1);
    QJsonObject toJson() const;
    bool operator==(const TranscriptionHistoryResponse &) const = default;
};
