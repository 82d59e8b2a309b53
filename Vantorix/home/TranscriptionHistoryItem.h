#pragma once
// One dictation the service keeps, as the history and home pages show it; the
// device filter of the history page; the sentence a failed history load shows.

#include "api/TranscriptionHistoryRecords.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <exception>
#include <optional>

struct TranscriptionHistoryItem {
    QString id;
    QString text;
    QDateTime timestamp;
    qint64 wordCount = 0;
    double duration = 0;
    std::optional<QString> app;
    std::optional<QString> language;
    std::optional<QString> model;
    std::optional<QString> platform;

    // None when the transcript is missing or empty. A date that does not read
    // as an internet date-time is `now`.
    static std::optional<TranscriptionHistoryItem> fromResponse(const TranscriptionHistoryItemResponse &response,
                                                                const QDateTime &now);
    // The answer's items in their order, without the ones that make none.
    static QList<TranscriptionHistoryItem> fromResponses(const QList<TranscriptionHistoryItemResponse> &responses,
                                                         const QDateTime &now);

    // "45s", "2m 5s"; none for a duration that is no whole number of seconds
    // an int64 holds.
    std::optional<QString> durationText() const;
    // "125 words · 1m 15s · Notes · Phone".
    QString metaLine(const QLocale &locale = QLocale()) const;

    bool operator==(const TranscriptionHistoryItem &) const = default;
};

// The history page's device filter. This computer's own platform is Linux:
// its dictations show no device part.
enum class HistoryDevice { All, Linux, Mac, Android, Windows };

namespace historydevice {
const QList<HistoryDevice> &allCases();
QString rawValue(HistoryDevice device);
// Exact match of a raw value; anything else is no device.
std::optional<HistoryDevice> fromRawValue(const QString &raw);
// A stored value: no device, or an unknown one, is All.
HistoryDevice fromStored(const QString &raw);
QString label(HistoryDevice device);
QString symbolName(HistoryDevice device);
// What the request carries; none for All.
std::optional<QString> platformValue(HistoryDevice device);
} // namespace historydevice

// "Please sign in to see your history.", "Session expired. Please sign in
// again.", "Access denied. Please reconnect your account." or the error's own
// description.
QString historyLoadErrorMessage(const std::exception_ptr &error);
