#include "analytics/core/TimeSession.h"

#include "foundation/StrictJson.h"

namespace {
QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}
double toSeconds(const QDateTime &t)
{
    return t.toMSecsSinceEpoch() / 1000.0;
}
}

QJsonObject TimeSession::toJson() const
{
    QJsonObject o{{QStringLiteral("app"), app},
                  {QStringLiteral("start"), toSeconds(start)},
                  {QStringLiteral("end"), toSeconds(end)}};
    if (site)
        o.insert(QStringLiteral("site"), *site);
    if (title)
        o.insert(QStringLiteral("title"), *title);
    if (account)
        o.insert(QStringLiteral("account"), *account);
    return o;
}

TimeSession TimeSession::fromJson(const QJsonObject &o)
{
    const json::Reader r(o);
    TimeSession s;
    s.app = r.string(QStringLiteral("app"));
    s.site = r.optString(QStringLiteral("site"));
    s.title = r.optString(QStringLiteral("title"));
    s.start = fromSeconds(r.number(QStringLiteral("start")));
    s.end = fromSeconds(r.number(QStringLiteral("end")));
    s.account = r.optString(QStringLiteral("account"));
    return s;
}
