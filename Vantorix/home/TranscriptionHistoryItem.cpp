#include "home/TranscriptionHistoryItem.h"

#include "home/core/FormatCharacters.h"

#include "api/APIError.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// An internet date-time: date, "T", time, an optional fraction, "Z" or an offset.
std::optional<QDateTime> internetDateTime(const QString &text, bool withFraction)
{
    static const QRegularExpression fractional(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d+(Z|[+-]\\d{2}:\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression whole(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!(withFraction ? fractional : whole).match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

qint64 spaceSeparatedWords(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

std::optional<QString> cleanedApp(const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    const QString cleaned = removingFormatCharacters(*raw).trimmed();
    if (cleaned.isEmpty() || cleaned.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return cleaned;
}

// The device part of the facts line: none for this computer's own platform.
std::optional<QString> devicePart(const std::optional<QString> &platform)
{
    if (!platform)
        return std::nullopt;
    const std::optional<HistoryDevice> device = historydevice::fromRawValue(*platform);
    if (!device || *device == HistoryDevice::All || *device == HistoryDevice::Linux)
        return std::nullopt;
    return historydevice::label(*device);
}

} // namespace

std::optional<TranscriptionHistoryItem>
TranscriptionHistoryItem::fromResponse(const TranscriptionHistoryItemResponse &response, const QDateTime &now)
{
    if (!response.result || response.result->isEmpty())
        return std::nullopt;
    TranscriptionHistoryItem item;
    item.id = response.id;
    item.text = *response.result;
    std::optional<QDateTime> when = internetDateTime(response.created_at, true);
    if (!when)
        when = internetDateTime(response.created_at, false);
    item.timestamp = when.value_or(now);
    item.wordCount = response.word_count ? *response.word_count : spaceSeparatedWords(item.text);
    item.duration = response.duration.value_or(0);
    item.app = cleanedApp(response.active_app);
    item.language = response.language;
    item.model = response.model;
    item.platform = response.platform;
    return item;
}

QList<TranscriptionHistoryItem>
TranscriptionHistoryItem::fromResponses(const QList<TranscriptionHistoryItemResponse> &responses, const QDateTime &now)
{
    QList<TranscriptionHistoryItem> items;
    for (const TranscriptionHistoryItemResponse &r : responses)
        if (auto item = fromResponse(r, now))
            items.append(std::move(*item));
    return items;
}

std::optional<QString> TranscriptionHistoryItem::durationText() const
{
    const double whole = std::trunc(duration);
    // 2^63 is the first double past the int64 range.
    if (!std::isfinite(whole) || whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    const qint64 seconds = qint64(whole);
    if (seconds > 59)
        return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1s").arg(seconds);
}

QString TranscriptionHistoryItem::metaLine(const QLocale &locale) const
{
    QStringList parts;
    parts << locale.toString(wordCount) + (wordCount == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
    if (duration > 0)
        if (const auto text = durationText())
            parts << *text;
    if (app && !app->isEmpty())
        parts << *app;
    if (const auto device = devicePart(platform))
        parts << *device;
    return parts.join(QStringLiteral(" \u00B7 "));
}

namespace historydevice {

const QList<HistoryDevice> &allCases()
{
    static const QList<HistoryDevice> cases{HistoryDevice::All, HistoryDevice::Linux, HistoryDevice::Mac,
                                            HistoryDevice::Android, HistoryDevice::Windows};
    return cases;
}

QString rawValue(HistoryDevice device)
{
    switch (device) {
    case HistoryDevice::All:
        return QString();
    case HistoryDevice::Linux:
        return QStringLiteral("linux");
    case HistoryDevice::Mac:
        return QStringLiteral("mac");
    case HistoryDevice::Android:
        return QStringLiteral("android");
    case HistoryDevice::Windows:
        return QStringLiteral("windows");
    }
    return QString();
}

std::optional<HistoryDevice> fromRawValue(const QString &raw)
{
    for (HistoryDevice device : allCases())
        if (rawValue(device) == raw)
            return device;
    return std::nullopt;
}

HistoryDevice fromStored(const QString &raw)
{
    return fromRawValue(raw).value_or(HistoryDevice::All);
}

QString label(HistoryDevice device)
{
    switch (device) {
    case HistoryDevice::All:
        return QStringLiteral("All devices");
    case HistoryDevice::Linux:
        return QStringLiteral("Linux");
    case HistoryDevice::Mac:
        return QStringLiteral("Mac");
    case HistoryDevice::Android:
        return QStringLiteral("Phone");
    case HistoryDevice::Windows:
        return QStringLiteral("Windows");
    }
    return QString();
}

QString symbolName(HistoryDevice device)
{
    switch (device) {
    case HistoryDevice::All:
        return QStringLiteral("macbook.and.iphone");
    case HistoryDevice::Linux:
        return QStringLiteral("computer");
    case HistoryDevice::Mac:
        return QStringLiteral("laptopcomputer");
    case HistoryDevice::Android:
        return QStringLiteral("iphone");
    case HistoryDevice::Windows:
        return QStringLiteral("pc");
    }
    return QString();
}

std::optional<QString> platformValue(HistoryDevice device)
{
    if (device == HistoryDevice::All)
        return std::nullopt;
    return rawValue(device);
}

} // namespace historydevice

QString historyLoadErrorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::authenticationRequired)
            return QStringLiteral("Please sign in to see your history.");
        if (e.kind() == APIError::Kind::httpError && e.statusCode() == 401)
            return QStringLiteral("Session expired. Please sign in again.");
        if (e.kind() == APIError::Kind::httpError && e.statusCode() == 403)
            return QStringLiteral("Access denied. Please reconnect your account.");
    } catch (...) {}
    return describeError(error);
}
