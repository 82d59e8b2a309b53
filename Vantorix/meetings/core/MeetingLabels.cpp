#include "meetings/core/MeetingLabels.h"

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace meetinglabels {

namespace {

QString fromIcu(const UChar *text, int32_t length)
{
    return QString(reinterpret_cast<const QChar *>(text), length);
}

// The ICU locale id of a Qt locale ("de_DE", "en_US").
QByteArray icuLocale(const QLocale &locale)
{
    return locale.name().toUtf8();
}

struct DateFormatCloser {
    void operator()(UDateFormat *f) const { udat_close(f); }
};
using DateFormat = std::unique_ptr<UDateFormat, DateFormatCloser>;

QString format(UDateFormat *formatter, const QDateTime &at)
{
    if (!formatter)
        return {};
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(formatter, UDate(at.toMSecsSinceEpoch()), buffer, 128, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return fromIcu(buffer, length);
}

DateFormat openFormatUncached(UDateFormatStyle time, UDateFormatStyle date, const QByteArray &locale,
                              const QTimeZone &zone, const QString &pattern)
{
    const QString zoneId = QString::fromUtf8(zone.id());
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat *f = udat_open(time, date, locale.constData(), reinterpret_cast<const UChar *>(zoneId.utf16()),
                               int32_t(zoneId.size()),
                               pattern.isEmpty() ? nullptr : reinterpret_cast<const UChar *>(pattern.utf16()),
                               pattern.isEmpty() ? 0 : int32_t(pattern.size()), &status);
    if (U_FAILURE(status)) {
        if (f)
            udat_close(f);
        return nullptr;
    }
    return DateFormat(f);
}

// Opening a formatter reads the locale's data: each one is made once per
// thread for its locale, zone and pattern.
UDateFormat *openFormat(UDateFormatStyle time, UDateFormatStyle date, const QByteArray &locale, const QTimeZone &zone,
                        const QString &pattern = {})
{
    thread_local std::map<QString, DateFormat> formats;
    const QString key = QString::fromUtf8(locale) + QLatin1Char('|') + QString::fromUtf8(zone.id()) + QLatin1Char('|')
        + QString::number(int(time)) + QLatin1Char('|') + pattern;
    auto it = formats.find(key);
    if (it == formats.end())
        it = formats.emplace(key, openFormatUncached(time, date, locale, zone, pattern)).first;
    return it->second.get();
}

QString bestPatternUncached(const QByteArray &locale, const QString &skeleton);

// The locale's pattern for a skeleton of date fields (found once per locale).
QString bestPattern(const QByteArray &locale, const QString &skeleton)
{
    thread_local std::map<QString, QString> patterns;
    const QString key = QString::fromUtf8(locale) + QLatin1Char('|') + skeleton;
    auto it = patterns.find(key);
    if (it == patterns.end())
        it = patterns.emplace(key, bestPatternUncached(locale, skeleton)).first;
    return it->second;
}

QString bestPatternUncached(const QByteArray &locale, const QString &skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator *generator = udatpg_open(locale.constData(), &status);
    if (U_FAILURE(status))
        return skeleton;
    UChar buffer[128];
    const int32_t length = udatpg_getBestPattern(generator, reinterpret_cast<const UChar *>(skeleton.utf16()),
                                                 int32_t(skeleton.size()), buffer, 128, &status);
    udatpg_close(generator);
    if (U_FAILURE(status))
        return skeleton;
    return fromIcu(buffer, length);
}

} // namespace

QString formatMeetingDate(const std::optional<QDateTime> &at, const QDateTime &now, const QLocale &locale,
                          const QTimeZone &zone)
{
    if (!at || !at->isValid())
        return {};
    const QByteArray id = icuLocale(locale);
    const QString time = format(openFormat(UDAT_SHORT, UDAT_NONE, id, zone), *at);
    const QDate day = at->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return QStringLiteral("Today ") + time;
    if (day == today.addDays(1))
        return QStringLiteral("Tomorrow ") + time;
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    const QString skeleton = day.year() == today.year() ? QStringLiteral("EEEdMMM") : QStringLiteral("dMMMyyyy");
    const QString pattern = bestPattern(id, skeleton);
    const QString date = format(openFormat(UDAT_PATTERN, UDAT_PATTERN, id, zone, pattern), *at);
    return date + QLatin1Char(' ') + time;
}

std::optional<QString> formatMeetingDuration(const std::optional<qint64> &seconds)
{
    if (!seconds || *seconds < 1)
        return std::nullopt;
    // Halves away from zero; any positive length is at least a minute.
    const qint64 minutes = std::max<qint64>(1, (*seconds + 30) / 60);
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    return QString::number(minutes / 60) + QStringLiteral(" h ") + QString::asprintf("%02lld", minutes % 60)
        + QStringLiteral(" min");
}

QString formatCallDuration(double seconds)
{
    // Converting a value outside qint64 (or not a number) is undefined: clamp first.
    constexpr double kLargest = 9.2e18;
    qint64 whole = 0;
    if (std::isnan(seconds) || seconds <= 0)
        whole = 0;
    else if (seconds >= kLargest)
        whole = qint64(kLargest);
    else
        whole = qint64(seconds);
    const qint64 hours = whole / 3600, minutes = (whole % 3600) / 60, rest = whole % 60;
    // Written by hand: a long transcript formats thousands of these at once.
    const auto twoDigits = [](QString &out, qint64 n) {
        out += QLatin1Char(char('0' + n / 10));
        out += QLatin1Char(char('0' + n % 10));
    };
    QString out;
    out.reserve(24);
    if (whole >= 3600) {
        out += QString::number(hours);
        out += QLatin1Char(':');
    }
    twoDigits(out, minutes);
    out += QLatin1Char(':');
    twoDigits(out, rest);
    return out;
}

} // namespace meetinglabels
