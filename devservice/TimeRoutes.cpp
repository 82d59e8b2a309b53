// Time tracking: settings, session upload, range summary, one day, deletion.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QDate>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QTimeZone>

namespace devservice::routes {

namespace {

const QString kApp = QStringLiteral("app");
const QString kStartMs = QStringLiteral("s_ms");
const QString kEndMs = QStringLiteral("e_ms");

std::optional<QDate> parseDay(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

QTimeZone zoneOf(const UserData &d)
{
    const QTimeZone zone(d.timeZone.toUtf8());
    return zone.isValid() ? zone : QTimeZone::utc();
}

// The part of each session inside one day, in seconds from the day's start.
struct Piece {
    const QJsonObject *session;
    qint64 s;
    qint64 e;
};

QList<Piece> piecesOn(const UserData &d, const QDate &day)
{
    const QTimeZone zone = zoneOf(d);
    const qint64 dayStart = QDateTime(day, QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 dayEnd = QDateTime(day.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
    QList<Piece> pieces;
    for (const QJsonObject &session : d.timeSessions) {
        const qint64 start = std::max(dayStart, session.value(kStartMs).toInteger());
        const qint64 end = std::min(dayEnd, session.value(kEndMs).toInteger());
        if (end > start)
            pieces << Piece{&session, (start - dayStart) / 1000, (end - dayStart) / 1000};
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.s < b.s; });
    return pieces;
}

QJsonArray appTotals(const QMap<QString, qint64> &seconds)
{
    QList<QPair<QString, qint64>> sorted;
    for (auto it = seconds.begin(); it != seconds.end(); ++it)
        sorted << qMakePair(it.key(), it.value());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QJsonArray apps;
    for (const auto &entry : sorted)
        apps << QJsonObject{{kApp, entry.first}, {QStringLiteral("seconds"), entry.second}};
    return apps;
}

// Moves the workspace `companyId` out of `from` (and into `to` when given).
bool moveWorkspace(QJsonObject &settings, const QString &from, const QString &to, const QString &companyId)
{
    QJsonArray source = settings.value(from).toArray();
    for (int i = 0; i < source.size(); ++i) {
        const QJsonObject workspace = source[i].toObject();
        if (workspace.value(QStringLiteral("company_id")).toString() != companyId)
            continue;
        source.removeAt(i);
        settings.insert(from, source);
        if (!to.isEmpty()) {
            QJsonArray target = settings.value(to).toArray();
            target << workspace;
            settings.insert(to, target);
        }
        return true;
    }
    return false;
}

// Whether this answer still says the figures are being built.
bool takeBuilding(UserData &d)
{
    if (d.timeBuildingAnswers <= 0)
        return false;
    --d.timeBuildingAnswers;
    return true;
}

} // namespace

void installTime(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    // One account's time switches and sharing requests as the service holds
    // them: {"email", "recording"?, "titles"?, "requests"?: [{"company_id", "name"?}],
    //  "building"?: how many range and day answers say the figures are being built}.
    service.addRoute("POST", "/__control/time", Auth::None, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body) || !body.value(QStringLiteral("email")).isString())
            return badBody(QStringLiteral("\"email\" is required"));
        UserData &d = state.data(state.userForEmail(body.value(QStringLiteral("email")).toString()).id);
        if (body.value(QStringLiteral("recording")).isBool())
            d.timeSettings.insert(QStringLiteral("enabled"), body.value(QStringLiteral("recording")));
        if (body.value(QStringLiteral("titles")).isBool())
            d.timeSettings.insert(QStringLiteral("titles"), body.value(QStringLiteral("titles")));
        if (body.value(QStringLiteral("requests")).isArray())
            d.timeSettings.insert(QStringLiteral("requests"), body.value(QStringLiteral("requests")));
        if (body.value(QStringLiteral("building")).isDouble())
            d.timeBuildingAnswers = body.value(QStringLiteral("building")).toInt();
        return Reply::json(d.timeSettings);
    });

    service.addRoute("GET", "/vantorix/time/settings", Auth::Bearer,
                     [&state](Call &call) { return Reply::json(state.data(call.session->userId).timeSettings); });

    service.addRoute("PUT", "/vantorix/time/settings", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto enabled = f.boolean(QStringLiteral("enabled"), false);
        const auto titles = f.boolean(QStringLiteral("titles"), false);
        const auto accept = f.string(QStringLiteral("accept"), false);
        const auto decline = f.string(QStringLiteral("decline"), false);
        const auto stop = f.string(QStringLiteral("stop_sharing"), false);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (!enabled && !titles && !accept && !decline && !stop)
            return Reply::error(400, QStringLiteral("Nothing to change"));
        if (int(bool(enabled)) + int(bool(titles)) + int(bool(accept)) + int(bool(decline)) + int(bool(stop)) > 1)
            return Reply::error(400, QStringLiteral("One change at a time"));
        QJsonObject settings = state.data(call.session->userId).timeSettings;
        if (enabled)
            settings.insert(QStringLiteral("enabled"), *enabled);
        if (titles)
            settings.insert(QStringLiteral("titles"), *titles);
        if ((accept && !moveWorkspace(settings, QStringLiteral("requests"), QStringLiteral("shared_with"), *accept))
            || (decline && !moveWorkspace(settings, QStringLiteral("requests"), QString(), *decline))
            || (stop && !moveWorkspace(settings, QStringLiteral("shared_with"), QString(), *stop)))
            return Reply::error(404, QStringLiteral("Workspace not found"));
        state.data(call.session->userId).timeSettings = settings;
        return Reply::json(settings);
    });

    service.addRoute("POST", "/vantorix/time/sessions", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto tz = f.string(QStringLiteral("tz"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        if (!body.value(QStringLiteral("sessions")).isArray())
            return Reply::error(400, QStringLiteral("\"sessions\" must be an array"));
        QList<QJsonObject> incoming;
        for (const QJsonValue &value : body.value(QStringLiteral("sessions")).toArray()) {
            BodyFields s(value.toObject());
            const auto app = s.string(kApp, true);
            const auto start = s.string(QStringLiteral("start"), true);
            const auto end = s.string(QStringLiteral("end"), true);
            const auto site = s.string(QStringLiteral("site"), false);
            const auto title = s.string(QStringLiteral("title"), false);
            if (!value.isObject() || !s.ok())
                return Reply::error(400, QStringLiteral("session: ") + s.error());
            const QDateTime from = QDateTime::fromString(*start, Qt::ISODateWithMs);
            const QDateTime to = QDateTime::fromString(*end, Qt::ISODateWithMs);
            if (!from.isValid() || !to.isValid() || to < from)
                return Reply::error(
                    400, QStringLiteral("session: \"start\" and \"end\" must be ISO 8601 date-times, start first"));
            QJsonObject session{{kApp, *app},
                                {QStringLiteral("start"), *start},
                                {QStringLiteral("end"), *end},
                                {kStartMs, from.toMSecsSinceEpoch()},
                                {kEndMs, to.toMSecsSinceEpoch()}};
            if (site)
                session.insert(QStringLiteral("site"), *site);
            if (title)
                session.insert(QStringLiteral("title"), *title);
            incoming << session;
        }
        UserData &d = state.data(call.session->userId);
        const bool recording = d.timeSettings.value(QStringLiteral("enabled")).toBool();
        const bool keepTitles = d.timeSettings.value(QStringLiteral("titles")).toBool();
        qint64 stored = 0;
        if (recording) {
            d.timeZone = *tz;
            for (QJsonObject session : incoming) {
                if (!keepTitles)
                    session.remove(QStringLiteral("title"));
                // A session sent again (the open one, grown) replaces its earlier copy.
                d.timeSessions.removeIf([&](const QJsonObject &known) {
                    return known.value(kApp) == session.value(kApp) && known.value(kStartMs) == session.value(kStartMs);
                });
                d.timeSessions << session;
                ++stored;
            }
        }
        return Reply::json(QJsonObject{{QStringLiteral("stored"), stored},
                                       {QStringLiteral("recording"), recording},
                                       {QStringLiteral("titles"), keepTitles}});
    });

    service.addRoute("GET", "/vantorix/time/range", Auth::Bearer, [&state](Call &call) {
        const QString fromText = call.query.queryItemValue(QStringLiteral("from"));
        const QString toText = call.query.queryItemValue(QStringLiteral("to"));
        const auto from = parseDay(fromText);
        const auto to = parseDay(toText);
        if (!from || !to || *to < *from || from->daysTo(*to) > 366)
            return Reply::error(
                400, QStringLiteral("\"from\" and \"to\" must be days (yyyy-MM-dd), at most 367 days apart"));
        const UserData &d = state.data(call.session->userId);
        QMap<QString, qint64> total;
        qint64 active = 0;
        QJsonArray days;
        for (QDate day = *from; day <= *to; day = day.addDays(1)) {
            QMap<QString, qint64> perApp;
            qint64 dayActive = 0;
            for (const Piece &p : piecesOn(d, day)) {
                perApp[p.session->value(kApp).toString()] += p.e - p.s;
                dayActive += p.e - p.s;
            }
            for (auto it = perApp.begin(); it != perApp.end(); ++it)
                total[it.key()] += it.value();
            active += dayActive;
            days << QJsonObject{{QStringLiteral("day"), day.toString(Qt::ISODate)},
                                {QStringLiteral("active_seconds"), dayActive},
                                {QStringLiteral("apps"), appTotals(perApp)}};
        }
        return Reply::json(QJsonObject{{QStringLiteral("from"), fromText},
                                       {QStringLiteral("to"), toText},
                                       {QStringLiteral("active_seconds"), active},
                                       {QStringLiteral("days"), days},
                                       {QStringLiteral("apps"), appTotals(total)},
                                       {QStringLiteral("tasks"), QJsonArray{}},
                                       {QStringLiteral("wasted"), QJsonArray{}},
                                       {QStringLiteral("categories"), QJsonObject{}},
                                       {QStringLiteral("building"), takeBuilding(state.data(call.session->userId))}});
    });

    service.addRoute("GET", "/vantorix/time/day", Auth::Bearer, [&state](Call &call) {
        const QString dayText = call.query.queryItemValue(QStringLiteral("day"));
        const auto day = parseDay(dayText);
        if (!day)
            return Reply::error(400, QStringLiteral("\"day\" must be a day (yyyy-MM-dd)"));
        const UserData &d = state.data(call.session->userId);
        QJsonArray blocks;
        QMap<QString, qint64> perApp;
        qint64 active = 0;
        for (const Piece &p : piecesOn(d, *day)) {
            QJsonObject block{{QStringLiteral("s"), p.s}, {QStringLiteral("e"), p.e}, {kApp, p.session->value(kApp)}};
            for (const QString &key : {QStringLiteral("site"), QStringLiteral("title")})
                if (p.session->contains(key))
                    block.insert(key, p.session->value(key));
            blocks << block;
            perApp[p.session->value(kApp).toString()] += p.e - p.s;
            active += p.e - p.s;
        }
        return Reply::json(QJsonObject{{QStringLiteral("day"), dayText},
                                       {QStringLiteral("tz"), d.timeZone},
                                       {QStringLiteral("active_seconds"), active},
                                       {QStringLiteral("blocks"), blocks},
                                       {QStringLiteral("apps"), appTotals(perApp)},
                                       {QStringLiteral("building"), takeBuilding(state.data(call.session->userId))}});
    });

    service.addRoute("DELETE", "/vantorix/time/data", Auth::Bearer, [&state](Call &call) {
        state.data(call.session->userId).timeSessions.clear();
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}

} // namespace devservice::routes
