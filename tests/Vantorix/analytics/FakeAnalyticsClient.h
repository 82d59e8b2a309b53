#pragma once
// The analytics page's service in memory: answers from tables, each call
// held until the test releases it when `held` is set, failures by status.

#include "analytics/AnalyticsClient.h"
#include "api/APIError.h"

#include <QCoroSignal>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <memory>

struct FakeAnalyticsClient : AnalyticsClient {
    bool held = false;
    bool daysHeld = false; // only the day answers wait for release()
    std::optional<int> failStatus; // every call fails with it
    QMap<int, QList<DailyProductivityPoint>> points;
    QList<AnalyticsAppUsage> apps;
    TimeSettingsResponse settings;
    QList<QJsonObject> changes;
    QList<int> pointCalls;
    int rangeCalls = 0;
    int settingsCalls = 0;
    QStringList dayCalls;
    QMap<QString, TimeDayResponse> dayAnswers; // by day; an empty day otherwise
    int buildingAnswers = 0; // range and day answers that still say "building"
    int deletions = 0;
    // The held calls in their order; release(i) lets the i-th go on.
    std::vector<std::unique_ptr<QObject>> gates;

    void release(int i) { gates.at(size_t(i))->setObjectName(QStringLiteral("open")); }
    int heldCount() const { return int(gates.size()); }

    QCoro::Task<void> hold(bool dayCall = false)
    {
        if (dayCall ? !daysHeld : !held)
            co_return;
        gates.push_back(std::make_unique<QObject>());
        QObject *gate = gates.back().get();
        co_await qCoro(gate, &QObject::objectNameChanged);
    }
    void failIfAsked()
    {
        if (failStatus)
            throw APIError::httpError(*failStatus);
    }
    QCoro::Task<QList<DailyProductivityPoint>> dailyProductivity(int days) override
    {
        pointCalls << days;
        co_await hold();
        failIfAsked();
        co_return QList<DailyProductivityPoint>(points.value(days));
    }
    QCoro::Task<QList<AnalyticsAppUsage>> appUsage(int) override
    {
        failIfAsked();
        co_return QList<AnalyticsAppUsage>(apps);
    }
    QCoro::Task<TimeSettingsResponse> timeSettings() override
    {
        ++settingsCalls;
        failIfAsked();
        co_return TimeSettingsResponse(settings);
    }
    QCoro::Task<TimeSettingsResponse> updateTimeSettings(QJsonObject change) override
    {
        changes << change;
        co_await hold();
        failIfAsked();
        TimeSettingsResponse answer = settings;
        if (change.contains(QStringLiteral("enabled")))
            answer.enabled = change.value(QStringLiteral("enabled")).toBool();
        if (change.contains(QStringLiteral("titles")))
            answer.titles = change.value(QStringLiteral("titles")).toBool();
        co_return answer;
    }
    QCoro::Task<TimeRangeResponse> timeRange(QString from, QString to) override
    {
        ++rangeCalls;
        failIfAsked();
        TimeRangeResponse r;
        r.from = from;
        r.to = to;
        if (buildingAnswers > 0) {
            r.building = true;
            --buildingAnswers;
        }
        co_return r;
    }
    QCoro::Task<TimeDayResponse> timeDay(QString day) override
    {
        dayCalls << day;
        co_await hold(true);
        failIfAsked();
        TimeDayResponse answer = dayAnswers.value(day);
        answer.day = day;
        if (buildingAnswers > 0) {
            answer.building = true;
            --buildingAnswers;
        }
        co_return answer;
    }
    QCoro::Task<void> deleteTimeData() override
    {
        ++deletions;
        failIfAsked();
        co_return;
    }
};
