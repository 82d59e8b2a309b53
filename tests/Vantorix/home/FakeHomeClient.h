#pragma once
// The service of the home pages in memory: it records each call as
// "METHOD path", answers from its fields, fails the calls it is told to (an
// exception to throw), and holds back a call's answer until the test
// releases it (held calls are released in any order the test likes).

#include "home/HomeClient.h"

#include "api/APIError.h"

#include <QCoroSignal>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <exception>
#include <memory>

class FakeHomeClient : public HomeClient {
public:
    QStringList calls;
    TranscriptionHistoryResponse history;
    QMap<QString, std::optional<QUrl>> audio; // id → address (absent: none)
    CoachResponse coach;
    QList<CoachResponse> coachAnswers; // taken one per GET while not empty
    QList<DailyProductivityPoint> points;
    std::optional<qint64> takes;
    QMap<QString, std::exception_ptr> failing; // call → what it throws
    QStringList holdNext; // the next call of each of these names waits
    QMap<QString, QList<std::shared_ptr<QTimer>>> waiting; // held calls, oldest first
    QList<std::shared_ptr<QTimer>> released;
    QList<std::optional<QString>> platforms; // the platform of each history load

    void hold(const QString &call) { holdNext.append(call); }
    // Lets the oldest held call of that name answer.
    void release(const QString &call)
    {
        QList<std::shared_ptr<QTimer>> &queue = waiting[call];
        if (queue.isEmpty())
            return;
        std::shared_ptr<QTimer> gate = queue.takeFirst();
        gate->start(0);
        released.append(gate);
    }
    void fail(const QString &call, std::exception_ptr error) { failing.insert(call, error); }
    void failWithStatus(const QString &call, int status)
    {
        fail(call, std::make_exception_ptr(APIError::httpError(status)));
    }

    QCoro::Task<TranscriptionHistoryResponse> fetchHistory(int limit, int offset,
                                                           std::optional<QString> platform) override
    {
        platforms.append(platform);
        // The answer is the one the fake held when the call came.
        TranscriptionHistoryResponse answer = history;
        co_await enter(QStringLiteral("GET /history?limit=%1&offset=%2").arg(limit).arg(offset));
        answer.transcriptions = answer.transcriptions.mid(0, limit);
        co_return answer;
    }
    QCoro::Task<std::optional<QUrl>> fetchAudioURL(QString id) override
    {
        try {
            co_await enter(QStringLiteral("GET /audio/") + id);
        } catch (...) {
            co_return std::nullopt; // never fails
        }
        co_return audio.value(id);
    }
    QCoro::Task<void> deleteTranscription(QString id) override
    {
        co_await enter(QStringLiteral("DELETE /") + id);
        history.transcriptions.removeIf([&id](const TranscriptionHistoryItemResponse &r) { return r.id == id; });
    }
    QCoro::Task<void> addWord(QString word) override { co_await enter(QStringLiteral("POST /words ") + word); }
    QCoro::Task<CoachResponse> fetchCoach() override
    {
        co_await enter(QStringLiteral("GET /coach"));
        if (!coachAnswers.isEmpty())
            coach = coachAnswers.takeFirst();
        CoachResponse copy = coach;
        co_return copy;
    }
    QCoro::Task<CoachResponse> rebuildCoach() override
    {
        co_await enter(QStringLiteral("POST /coach/rebuild"));
        CoachResponse copy = coach;
        co_return copy;
    }
    QCoro::Task<CoachResponse> setCoachEnabled(bool enabled) override
    {
        co_await enter(QStringLiteral("PUT /coach ") + (enabled ? QStringLiteral("true") : QStringLiteral("false")));
        coach.enabled = enabled;
        CoachResponse copy = coach;
        co_return copy;
    }
    QCoro::Task<QList<DailyProductivityPoint>> dailyProductivity(int days) override
    {
        co_await enter(QStringLiteral("GET /daily?days=%1").arg(days));
        QList<DailyProductivityPoint> copy = points;
        co_return copy;
    }
    QCoro::Task<std::optional<qint64>> totalTakes(int days) override
    {
        co_await enter(QStringLiteral("GET /takes?days=%1").arg(days));
        std::optional<qint64> copy = takes;
        co_return copy;
    }

private:
    QCoro::Task<void> enter(QString call)
    {
        calls.append(call);
        if (holdNext.removeOne(call)) {
            auto gate = std::make_shared<QTimer>();
            gate->setSingleShot(true);
            waiting[call].append(gate);
            co_await qCoro(gate.get(), &QTimer::timeout);
        } else {
            // Every answer comes on a later turn of the event loop, like the network's.
            auto later = std::make_shared<QTimer>();
            later->setSingleShot(true);
            later->start(0);
            co_await qCoro(later.get(), &QTimer::timeout);
        }
        if (const auto it = failing.constFind(call); it != failing.constEnd())
            std::rethrow_exception(*it);
    }
};
