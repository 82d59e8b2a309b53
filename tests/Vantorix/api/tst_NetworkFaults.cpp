// The REST client against a misbehaving network: a redirect to another
// loopback port is never followed (nothing reaches it, least of all the
// bearer token), and an answer trickled one byte at a time ends at the
// request's deadline on the injected clock, not after minutes.
#include "ApiFixture.h"

#include "api/APIError.h"
#include "api/RuntimeConfigManager.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/LoopbackListener.h"
#include "support/TestRunner.h"

#include <functional>
#include <list>

using namespace apitest;
using devservice::FailureAction;
using devservice::FailureRule;

namespace {

FailureRule rule(const QString &method, const QString &path, FailureAction action)
{
    FailureRule r;
    r.method = method;
    r.path = path;
    r.action = action;
    r.times = -1;
    return r;
}

// Runs the task while moving the clock `stepMs` on each time another request
// reached the stand-in, until the task ends.
template<class T>
Outcome<T> runAdvancing(QCoro::Task<T> task, ManualClock &clock, const std::function<int()> &requests, qint64 stepMs)
{
    Outcome<T> out;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                out.value = true;
            } else {
                out.value = co_await std::move(task);
            }
        } catch (...) {
            out.error = std::current_exception();
        }
        out.finished = true;
    };
    auto running = body();
    int seen = 0;
    for (int round = 0; round < 10 && !out.finished; ++round) {
        if (!QTest::qWaitFor([&] { return out.finished || requests() > seen; }, 5000))
            break;
        if (out.finished)
            break;
        seen = requests();
        QTest::qWait(300); // a few bytes arrive: an idle time-out would start again
        clock.advance(stepMs);
    }
    (void)QTest::qWaitFor([&] { return out.finished; }, 5000);
    return out;
}

} // namespace

class NetworkFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redirectsAreNotFollowed_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("read over both routes") << "GET"
                                               << "/vantorix/lists";
        QTest::newRow("write") << "POST"
                               << "/vantorix/lists";
    }
    void redirectsAreNotFollowed()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        testsupport::LoopbackListener elsewhere;
        QVERIFY(elsewhere.isListening());
        FailureRule r = rule(method, path, FailureAction::Redirect);
        r.status = 307;
        r.location = (elsewhere.origin().toString() + path).toUtf8();
        f.state().addFailure(r);

        const auto out = method == "GET" ? run(f.api->structuredRequest(path, method))
                                         : run(f.api->structuredRequest(path, method, QByteArray(R"({"title":"x"})")));
        QVERIFY(out.finished);
        const auto error = errorAs<APIError>(out);
        QVERIFY(error.has_value());
        QCOMPARE(error->kind(), APIError::Kind::httpError);
        QCOMPARE(error->statusCode(), 307);
        QTest::qWait(100);
        QCOMPARE(elsewhere.connections, 0);
        QVERIFY(!elsewhere.received.contains("Bearer"));
    }

    // One byte every 300 ms keeps Qt's transfer time-out from ever firing; the
    // deadline, counted from sending, ends each route after 60 s.
    void trickledAnswerEndsAtTheDeadline()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        FailureRule r = rule("GET", "/vantorix/user/me", FailureAction::Trickle);
        r.status = 200;
        r.body = QByteArray(R"({"email":"ann@example.com","padding":")") + QByteArray(400, 'x') + "\"}";
        r.delayMs = 300;
        f.state().addFailure(r);
        ManualClock clock;
        APIService api(f.services(clock),
                       APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        const auto out = runAdvancing(
            api.fetchUserProfile(), clock, [&] { return int(f.origins("GET", "/vantorix/user/me").size()); },
            APIService::kRequestTimeoutMs);
        QVERIFY(out.finished);
        const auto error = errorAs<TransportError>(out);
        QVERIFY(error.has_value());
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
    }

    void runtimeConfigEndsAtItsEightSeconds()
    {
        Fixture f;
        QVERIFY(f.started);
        FailureRule r = rule("GET", "/vantorix/runtime-config", FailureAction::Trickle);
        r.status = 200;
        r.body = QByteArray(R"({"version":1,"padding":")") + QByteArray(400, 'x') + "\"}";
        r.delayMs = 300;
        f.state().addFailure(r);
        ManualClock clock;
        RuntimeConfigManager manager({f.settingsSource(), f.notifications, clock, clock},
                                     f.service->apiBaseUrl().toString());
        const auto out = runAdvancing(
            manager.fetchConfig(), clock, [&] { return f.count("GET", "/vantorix/runtime-config"); },
            RuntimeConfigManager::kFetchTimeoutMs);
        QVERIFY(out.finished);
        const auto error = errorAs<TransportError>(out);
        QVERIFY(error.has_value());
        QCOMPARE(error->code(), QNetworkReply::TimeoutError);
        QCOMPARE(f.count("GET", "/vantorix/runtime-config"), 1);
    }

    // The deadline is the whole answer's: an answer that comes whole in time
    // is not cut, and a clock that moves less than the time-out ends nothing.
    void answerWithinTheDeadlineIsKept()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        FailureRule r = rule("GET", "/vantorix/user/me", FailureAction::Trickle);
        r.status = 200;
        r.body = R"({"id":"u1","email":"ann@example.com"})";
        r.delayMs = 20;
        f.state().addFailure(r);
        ManualClock clock;
        APIService api(f.services(clock),
                       APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        const auto out = runAdvancing(
            api.fetchUserProfile(), clock, [&] { return int(f.origins("GET", "/vantorix/user/me").size()); },
            APIService::kRequestTimeoutMs - 1);
        QVERIFY(out.finished);
        QVERIFY(!out.error);
        QCOMPARE(out.value->email, QString("ann@example.com"));
    }

    // Reads whose web proxy host has no address go on to the node route at
    // once, several sent together and a next batch sent as the last read of
    // one ends: none waits for its deadline (the hand clock never reaches
    // one). Over HTTP/2, which Qt 6.4 offers on https, a read of a later batch
    // was left waiting.
    void readsPastAWebHostWithoutAddressAllEnd()
    {
        Fixture f;
        QVERIFY(f.started);
        f.signIn();
        ManualClock clock;
        APIService api(f.services(clock),
                       APIService::Origins{f.service->apiBaseUrl().toString(), QStringLiteral("https://web.invalid")});
        constexpr int kReads = 8;
        constexpr int kBatches = 4;
        int ended = 0;
        QStringList failures;
        std::list<QCoro::Task<void>> reads;
        std::function<void()> sendBatch;
        auto read = [&]() -> QCoro::Task<void> {
            try {
                const QByteArray body = co_await api.structuredRequest(QStringLiteral("lists"), "GET");
                if (!parse(body).contains(QStringLiteral("lists")))
                    failures << QString::fromUtf8(body);
            } catch (...) {
                failures << describeError(std::current_exception());
            }
            // The next batch leaves as this one's last read ends.
            if (++ended % kReads == 0 && ended < kReads * kBatches)
                sendBatch();
        };
        sendBatch = [&] {
            for (int i = 0; i < kReads; ++i)
                reads.push_back(read());
        };
        sendBatch();
        QVERIFY2(QTest::qWaitFor([&] { return ended == kReads * kBatches; }, 30000),
                 qPrintable(QStringLiteral("%1 of %2 reads ended").arg(ended).arg(kReads * kBatches)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
        QCOMPARE(f.count("GET", "/vantorix/lists"), kReads * kBatches);
    }
};

VANTORIX_TEST(NetworkFaultsTest)
#include "tst_NetworkFaults.moc"
