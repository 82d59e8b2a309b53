#pragma once
// The stand-in, a client signed in to it and a meetings store over both,
// with a hand-driven clock for the store's loops. The client and the store
// read the rig's own memory settings and secrets, through its own token store
// and session manager; the client's timeouts run on Qt's timers.

#include "MemorySession.h"
#include "Vantorix/api/ApiFixture.h"
#include "meetings/core/MeetingsStore.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace meetingstest {

struct StoreRig {
    // Made before the stand-in's fixture and gone after it, with its client.
    platform::MemoryServices platform;
    MemorySession session{platform};
    QtScheduler timers;
    apitest::Fixture f;
    ManualClock clock;
    std::optional<QString> model;
    QStringList languages;
    std::unique_ptr<MeetingsStore> store;

    StoreRig()
    {
        // The fixture's client, pointed at the stand-in, over the rig's settings and session.
        f.api = std::make_unique<APIService>(
            APIService::Services{settings(), timers, session.credentials, session.manager},
            APIService::Origins{f.service->apiBaseUrl().toString(), f.service->webBaseUrl().toString()});
        store = std::make_unique<MeetingsStore>(
            MeetingsStore::Services{*f.api, settings(), clock, [this] { return model; }, [this] { return languages; }});
    }

    // The rig's settings, read at each use.
    std::function<UserDefaults &()> settings()
    {
        return [this]() -> UserDefaults & { return platform.defaults(); };
    }

    // A session made at the stand-in and stored as a sign-in would store it.
    void signIn()
    {
        const devservice::Session s = f.service->signIn(QStringLiteral("ann@example.com"), session.manager.deviceID());
        session.credentials.saveAccessToken(s.token);
        UserDefaults &d = platform.defaults();
        d.setString("connected_user_email", s.email);
        d.setString("connected_user_id", s.userId);
        d.setBool("is_connected_to_webapp", true);
    }
    // The signed-in account's meetings at the stand-in.
    devservice::MeetingsData &served()
    {
        return f.state().data(f.state().userForEmail(QStringLiteral("ann@example.com")).id).meetings;
    }
    int requests(const QString &method, const QString &path) { return f.count(method, path); }

    // Runs a store task to its end.
    template<class T>
    apitest::Outcome<T> run(QCoro::Task<T> task)
    {
        return apitest::run(std::move(task));
    }
};

inline QJsonObject meetingJson(const QString &id, const QString &status)
{
    return QJsonObject{{"id", id},
                       {"meeting_url", "https://zoom.us/j/" + id},
                       {"platform", "zoom"},
                       {"platform_name", "Zoom"},
                       {"attendees", QJsonArray()},
                       {"source", "notetaker"},
                       {"status", status},
                       {"key_points", QJsonArray()},
                       {"next_steps", QJsonArray()},
                       {"created_at", "2026-01-05T10:00:00Z"}};
}

// A 200 answer to the meetings list holding count meetings, m0 first,
// whatever limit the request asked for.
inline devservice::FailureRule hugeListAnswer(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list << meetingJson(QStringLiteral("m%1").arg(i), i % 7 ? QStringLiteral("done") : QStringLiteral("scheduled"));
    devservice::FailureRule rule;
    rule.method = "GET";
    rule.path = "/vantorix/meetings";
    rule.status = 200;
    rule.body = QJsonDocument(QJsonObject{{"success", true}, {"meetings", list}}).toJson(QJsonDocument::Compact);
    return rule;
}

} // namespace meetingstest
