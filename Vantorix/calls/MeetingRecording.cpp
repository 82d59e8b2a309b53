#include "calls/MeetingRecording.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

void putText(QJsonObject &o, const char *key, const std::optional<QString> &value)
{
    if (value)
        o.insert(QLatin1String(key), *value);
}

// False when the key holds something other than a string.
bool readText(const QJsonObject &o, const char *key, std::optional<QString> &out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

} // namespace

QJsonObject MeetingRecording::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    putText(o, "title", title);
    o.insert(QStringLiteral("platform"), platform);
    putText(o, "meetingURL", meetingURL);
    putText(o, "calendarProvider", calendarProvider);
    putText(o, "calendarEventID", calendarEventID);
    o.insert(QStringLiteral("startedAt"), startedAt);
    putText(o, "endedAt", endedAt);
    if (durationSeconds)
        o.insert(QStringLiteral("durationSeconds"), *durationSeconds);
    putText(o, "model", model);
    putText(o, "languages", languages);
    o.insert(QStringLiteral("state"), state);
    o.insert(QStringLiteral("hasMeeting"), hasMeeting);
    o.insert(QStringLiteral("tries"), tries);
    putText(o, "problem", problem);
    putText(o, "upgradeURL", upgradeURL);
    if (nextTryAt)
        o.insert(QStringLiteral("nextTryAt"), double(kReferenceDate.msecsTo(*nextTryAt)) / 1000.0);
    putText(o, "owner", owner);
    return o;
}

std::optional<MeetingRecording> MeetingRecording::fromJson(const QJsonObject &o)
{
    MeetingRecording r;
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue platform = o.value(QStringLiteral("platform"));
    const QJsonValue startedAt = o.value(QStringLiteral("startedAt"));
    const QJsonValue state = o.value(QStringLiteral("state"));
    const QJsonValue hasMeeting = o.value(QStringLiteral("hasMeeting"));
    const QJsonValue tries = o.value(QStringLiteral("tries"));
    if (!id.isString() || !platform.isString() || !startedAt.isString() || !state.isString() || !hasMeeting.isBool()
        || !tries.isDouble())
        return std::nullopt;
    r.id = id.toString();
    r.platform = platform.toString();
    r.startedAt = startedAt.toString();
    r.state = state.toString();
    if (r.state != QLatin1String("recording") && r.state != QLatin1String("ready"))
        return std::nullopt;
    r.hasMeeting = hasMeeting.toBool();
    r.tries = tries.toInt();
    if (!readText(o, "title", r.title) || !readText(o, "meetingURL", r.meetingURL)
        || !readText(o, "calendarProvider", r.calendarProvider) || !readText(o, "calendarEventID", r.calendarEventID)
        || !readText(o, "endedAt", r.endedAt) || !readText(o, "model", r.model)
        || !readText(o, "languages", r.languages) || !readText(o, "problem", r.problem)
        || !readText(o, "upgradeURL", r.upgradeURL) || !readText(o, "owner", r.owner))
        return std::nullopt;
    const QJsonValue duration = o.value(QStringLiteral("durationSeconds"));
    if (duration.isDouble())
        r.durationSeconds = duration.toDouble();
    else if (!duration.isUndefined() && !duration.isNull())
        return std::nullopt;
    const QJsonValue next = o.value(QStringLiteral("nextTryAt"));
    if (next.isDouble())
        r.nextTryAt = kReferenceDate.addMSecs(qint64(next.toDouble() * 1000.0));
    else if (!next.isUndefined() && !next.isNull())
        return std::nullopt;
    return r;
}

bool MeetingRecording::isSafeId(const QString &id)
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return re.match(id).hasMatch();
}

QString MeetingRecording::timestamp(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}
