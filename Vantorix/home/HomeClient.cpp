#include "home/HomeClient.h"

#include "api/APIService.h"

QCoro::Task<TranscriptionHistoryResponse> APIHomeClient::fetchHistory(int limit, int offset,
                                                                      std::optional<QString> platform)
{
    co_return co_await m_api.fetchTranscriptionHistory(limit, offset, platform);
}

QCoro::Task<std::optional<QUrl>> APIHomeClient::fetchAudioURL(QString id)
{
    co_return co_await m_api.fetchTranscriptionAudioURL(id);
}

QCoro::Task<void> APIHomeClient::deleteTranscription(QString id)
{
    co_await m_api.deleteTranscription(id);
}

QCoro::Task<void> APIHomeClient::addWord(QString word)
{
    co_await m_api.createDictionaryWord(word, word, std::nullopt);
}

QCoro::Task<CoachResponse> APIHomeClient::fetchCoach()
{
    co_return co_await m_api.fetchCoach();
}

QCoro::Task<CoachResponse> APIHomeClient::rebuildCoach()
{
    co_return co_await m_api.rebuildCoach();
}

QCoro::Task<CoachResponse> APIHomeClient::setCoachEnabled(bool enabled)
{
    co_return co_await m_api.setCoachEnabled(enabled);
}

QCoro::Task<QList<DailyProductivityPoint>> APIHomeClient::dailyProductivity(int days)
{
    co_return co_await m_api.fetchDailyProductivity(days);
}

QCoro::Task<std::optional<qint64>> APIHomeClient::totalTakes(int days)
{
    co_return co_await m_api.fetchTotalTakes(days);
}
