#pragma once
// The stand-in, a client signed in to it and a meetings store over both,
// with a hand-driven clock for the store's loops.

#include "Vantorix/api/ApiFixture.h"
#include "meetings/core/MeetingsStore.h"
#include "platform/Clock.h"

#include <QJsonArray>

namespace meetingstest {

struct StoreRig {
    apitest::Fixture f;
    ManualClock clock;
    std::optional<QString> model;
    QStringList languages;
    std::unique_ptr<MeetingsStore> store;

    StoreRig()
    {
        store = std::make_unique<MeetingsStore>(MeetingsStore::Services{
            *f.api, testsupport::installedSettings, clock, [this] { return model; }, [this] { return languages; }});
    }

    void signIn() { f.signIn(); }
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

} // namespace meetingstest
