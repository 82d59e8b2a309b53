#pragma once
#include "analytics/AnalyticsClient.h"

class APIService;

// The analytics page's questions over the REST client.
class APIAnalyticsClient : public AnalyticsClient {
public:
    explicit APIAnalyticsClient(APIService &api) : m_api(api) {}
    QCoro::Task<QList<DailyProductivityPoint>> dailyProductivity(int days) override;
    QCoro::Task<QList<AnalyticsAppUsage>> appUsage(int days) override;
    QCoro::Task<TimeSettingsResponse> timeSettings() override;
    QCoro::Task<TimeSettingsResponse> updateTimeSettings(QJsonObject change) override;
    QCoro::Task<TimeRangeResponse> timeRange(QString from, QString to) override;
    QCoro::Task<TimeDayResponse> timeDay(QString day) override;
    QCoro::Task<void> deleteTimeData() override;

private:
    APIService &m_api;
};
