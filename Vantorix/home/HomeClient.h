#pragma once
// What the home, coach and history pages ask of the service.

#include "analytics/core/DailyProductivityPoint.h"
#include "api/AnalyticsRecords.h"
#include "api/TranscriptionHistoryRecords.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class APIService;

class HomeClient {
public:
    virtual ~HomeClient() = default;
    virtual QCoro::Task<TranscriptionHistoryResponse> fetchHistory(int limit, int offset,
                                                                   std::optional<QString> platform) = 0;
    // Never fails: none when there is no recording to play.
    virtual QCoro::Task<std::optional<QUrl>> fetchAudioURL(QString id) = 0;
    // Throws TranscriptionDeleteError when the service offers no deletion.
    virtual QCoro::Task<void> deleteTranscription(QString id) = 0;
    // The word, as its own definition, without a shortcut.
    virtual QCoro::Task<void> addWord(QString word) = 0;
    virtual QCoro::Task<CoachResponse> fetchCoach() = 0;
    virtual QCoro::Task<CoachResponse> rebuildCoach() = 0;
    virtual QCoro::Task<CoachResponse> setCoachEnabled(bool enabled) = 0;
    virtual QCoro::Task<QList<DailyProductivityPoint>> dailyProductivity(int days) = 0;
    // None when the answer carries no per-application list.
    virtual QCoro::Task<std::optional<qint64>> totalTakes(int days) = 0;
};

class APIHomeClient : public HomeClient {
public:
    explicit APIHomeClient(APIService &api) : m_api(api) {}
    QCoro::Task<TranscriptionHistoryResponse> fetchHistory(int limit, int offset,
                                                           std::optional<QString> platform) override;
    QCoro::Task<std::optional<QUrl>> fetchAudioURL(QString id) override;
    QCoro::Task<void> deleteTranscription(QString id) override;
    QCoro::Task<void> addWord(QString word) override;
    QCoro::Task<CoachResponse> fetchCoach() override;
    QCoro::Task<CoachResponse> rebuildCoach() override;
    QCoro::Task<CoachResponse> setCoachEnabled(bool enabled) override;
    QCoro::Task<QList<DailyProductivityPoint>> dailyProductivity(int days) override;
    QCoro::Task<std::optional<qint64>> totalTakes(int days) override;

private:
    APIService &m_api;
};
