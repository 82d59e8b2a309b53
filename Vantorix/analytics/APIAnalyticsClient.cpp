#include "analytics/APIAnalyticsClient.h"

#include "api/APIService.h"

QCoro::Task<QList<DailyProductivityPoint>> APIAnalyticsClient::dailyProductivity(int days)
{
    QList<DailyProductivityPoint> points = co_await m_api.fetchDailyProductivity(days);
    co_return points;
}

QCoro::Task<QList<AnalyticsAppUsage>> APIAnalyticsClient::appUsage(int days)
{
    QList<AnalyticsAppUsage> all = co_await m_api.fetchAppUsage(days);
    QList<AnalyticsAppUsage> withWords;
    for (const AnalyticsAppUsage &app : all)
        if (app.words > 0)
            withWords << app;
    co_return withWords;
}

QCoro::Task<TimeSettingsResponse> APIAnalyticsClient::timeSettings()
{
    TimeSettingsResponse settings = co_await m_api.fetchTimeSettings();
    co_return settings;
}

QCoro::Task<TimeSettingsResponse> APIAnalyticsClient::updateTimeSettings(QJsonObject change)
{
    TimeSettingsResponse settings = co_await m_api.updateTimeSettings(change);
    co_return settings;
}

QCoro::Task<TimeRangeResponse> APIAnalyticsClient::timeRange(QString from, QString to)
{
    TimeRangeResponse range = co_await m_api.fetchTimeRange(from, to);
    co_return range;
}

QCoro::Task<TimeDayResponse> APIAnalyticsClient::timeDay(QString day)
{
    TimeDayResponse answer = co_await m_api.fetchTimeDay(day);
    co_return answer;
}

QCoro::Task<void> APIAnalyticsClient::deleteTimeData()
{
    co_await m_api.deleteTimeData();
}
