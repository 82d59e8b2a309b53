// Dashboard totals, daily analytics and the coach, computed from the stored dictations.

#include "devservice/BodyFields.h"
#include "devservice/DevService.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QDate>
#include <QMap>

namespace devservice::routes {

namespace {

// Seconds saved by one dictation: typing it at 40 words a minute, less the time spoken.
double timeSaved(const QJsonObject &t)
{
    const double words = double(t.value(QStringLiteral("word_count")).toInteger());
    const double spoken = t.value(QStringLiteral("duration")).toDouble();
    return std::max(0.0, words * 60.0 / 40.0 - spoken);
}

QDate dayOf(const QJsonObject &t)
{
    return QDateTime::fromString(t.value(QStringLiteral("created_at")).toString(), Qt::ISODateWithMs).toUTC().date();
}

QJsonObject coachStats(const UserData &d)
{
    const QDate since = QDateTime::currentDateTimeUtc().date().addDays(-6);
    qint64 takes = 0, words = 0;
    QMap<QString, QPair<qint64, qint64>> perApp;
    for (const QJsonObject &t : d.transcriptions) {
        if (dayOf(t) < since)
            continue;
        ++takes;
        const qint64 w = t.value(QStringLiteral("word_count")).toInteger();
        words += w;
        auto &app = perApp[t.value(QStringLiteral("active_app")).toString(QStringLiteral("Unknown"))];
        ++app.first;
        app.second += w;
    }
    QJsonArray apps;
    for (auto it = perApp.begin(); it != perApp.end(); ++it)
        apps << QJsonObject{{QStringLiteral("app"), it.key()},
                            {QStringLiteral("takes"), it->first},
                            {QStringLiteral("words"), it->second}};
    return QJsonObject{{QStringLiteral("days"), 7},
                       {QStringLiteral("takes"), takes},
                       {QStringLiteral("words"), words},
                       {QStringLiteral("ai_prompts"), 0},
                       {QStringLiteral("apps"), apps}};
}

} // namespace

void installStats(DevService &service)
{
    DevServiceState &state = service.state();
    using Auth = DevService::Auth;

    service.addRoute("GET", "/vantorix/dashboard/stats", Auth::Bearer, [&state](Call &call) {
        const UserData &d = state.data(call.session->userId);
        const QDate today = QDateTime::currentDateTimeUtc().date();
        qint64 total = 0, monthly = 0;
        double totalSaved = 0, monthlySaved = 0;
        for (const QJsonObject &t : d.transcriptions) {
            const qint64 w = t.value(QStringLiteral("word_count")).toInteger();
            total += w;
            totalSaved += timeSaved(t);
            const QDate day = dayOf(t);
            if (day.year() == today.year() && day.month() == today.month()) {
                monthly += w;
                monthlySaved += timeSaved(t);
            }
        }
        QJsonObject o{{QStringLiteral("success"), true},
                      {QStringLiteral("total_words"), total},
                      {QStringLiteral("monthly_words"), monthly},
                      {QStringLiteral("total_time_saved"), totalSaved},
                      {QStringLiteral("monthly_time_saved"), monthlySaved},
                      {QStringLiteral("dictionary_count"), qint64(d.words.size())}};
        if (const User *user = state.userById(call.session->userId); user && user->testedTypingWpm)
            o.insert(QStringLiteral("tested_typing_wpm"), *user->testedTypingWpm);
        return Reply::json(o);
    });

    service.addRoute("GET", "/vantorix/analytics/daily", Auth::Bearer, [&state](Call &call) {
        bool ok = false;
        const int days = call.query.queryItemValue(QStringLiteral("days")).toInt(&ok);
        if (!ok || days < 1 || days > 366)
            return Reply::error(400, QStringLiteral("\"days\" must be a whole number from 1 to 366"));
        const UserData &d = state.data(call.session->userId);
        const QDate last = QDateTime::currentDateTimeUtc().date();
        const QDate first = last.addDays(-(days - 1));
        QMap<QDate, QPair<qint64, double>> perDay;
        QMap<QString, QPair<qint64, qint64>> perApp; // words, takes; "" = no app recorded
        for (const QJsonObject &t : d.transcriptions) {
            const QDate day = dayOf(t);
            if (day < first || day > last)
                continue;
            const qint64 w = t.value(QStringLiteral("word_count")).toInteger();
            perDay[day].first += w;
            perDay[day].second += timeSaved(t);
            auto &app = perApp[t.value(QStringLiteral("active_app")).toString()];
            app.first += w;
            ++app.second;
        }
        QJsonArray points;
        for (QDate day = first; day <= last; day = day.addDays(1))
            points << QJsonObject{{QStringLiteral("date"), day.toString(Qt::ISODate)},
                                  {QStringLiteral("words"), perDay.value(day).first},
                                  {QStringLiteral("time_saved"), perDay.value(day).second}};
        QJsonArray apps;
        for (auto it = perApp.begin(); it != perApp.end(); ++it) {
            QJsonObject app{{QStringLiteral("words"), it->first}, {QStringLiteral("takes"), it->second}};
            if (!it.key().isEmpty())
                app.insert(QStringLiteral("app"), it.key());
            apps << app;
        }
        return Reply::json(QJsonObject{
            {QStringLiteral("success"), true}, {QStringLiteral("points"), points}, {QStringLiteral("apps"), apps}});
    });

    service.addRoute("GET", "/vantorix/coach", Auth::Bearer,
                     [&state](Call &call) { return Reply::json(state.data(call.session->userId).coach); });

    service.addRoute("POST", "/vantorix/coach/rebuild", Auth::Bearer, [&state](Call &call) {
        UserData &d = state.data(call.session->userId);
        QJsonArray tips;
        if (!d.transcriptions.isEmpty()) {
            tips << QJsonObject{
                {QStringLiteral("kind"), QStringLiteral("prompt")},
                {QStringLiteral("title"), QStringLiteral("Say what you want first")},
                {QStringLiteral("detail"), QStringLiteral("Lead with the request, then give the details.")},
                {QStringLiteral("before"), QStringLiteral("So I was thinking, maybe, could you")},
                {QStringLiteral("after"), QStringLiteral("Please draft a reply that")}};
            tips << QJsonObject{{QStringLiteral("kind"), QStringLiteral("shortcut")},
                                {QStringLiteral("title"), QStringLiteral("Make a shortcut")},
                                {QStringLiteral("detail"), QStringLiteral("You often dictate the same sign-off.")},
                                {QStringLiteral("trigger"), QStringLiteral("sign off")},
                                {QStringLiteral("expansion"), QStringLiteral("Best regards")}};
        }
        d.coach.insert(QStringLiteral("tips"), tips);
        d.coach.insert(QStringLiteral("stats"), coachStats(d));
        d.coach.insert(QStringLiteral("source_count"), qint64(d.transcriptions.size()));
        d.coach.insert(QStringLiteral("built_at"), DevServiceState::timestamp());
        d.coach.insert(QStringLiteral("building"), false);
        return Reply::json(d.coach);
    });

    service.addRoute("PUT", "/vantorix/coach", Auth::Bearer, [&state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        BodyFields f(body);
        const auto enabled = f.boolean(QStringLiteral("enabled"), true);
        if (!f.ok())
            return Reply::error(400, f.error());
        QJsonObject &coach = state.data(call.session->userId).coach;
        coach.insert(QStringLiteral("enabled"), *enabled);
        return Reply::json(coach);
    });
}

} // namespace devservice::routes
