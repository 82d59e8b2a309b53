#pragma once
// What the analytics page asks the service: the words per day and per
// application of a range, and the time card's settings, range and deletion.
// APIAnalyticsClient sends them over the REST client; tests give their own.

#include "analytics/core/DailyProductivityPoint.h"
#include "analytics/core/TimeRecords.h"
#include "api/AnalyticsRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

using AnalyticsAppUsage = DailyProductivityAppResponse;

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual QCoro::Task<QList<DailyProductivityPoint>> dailyProductivity(int days) = 0;
    // The applications with words, in the service's order.
    virtual QCoro::Task<QList<AnalyticsAppUsage>> appUsage(int days) = 0;
    virtual QCoro::Task<TimeSettingsResponse> timeSettings() = 0;
    virtual QCoro::Task<TimeSettingsResponse> updateTimeSettings(QJsonObject change) = 0;
    virtual QCoro::Task<TimeRangeResponse> timeRange(QString from, QString to) = 0;
    // One day ("yyyy-MM-dd") in detail.
    virtual QCoro::Task<TimeDayResponse> timeDay(QString day) = 0;
    virtual QCoro::Task<void> deleteTimeData() = 0;
};
