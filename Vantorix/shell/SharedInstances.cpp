// The application's one instance of each service that has one. The classes
// take their collaborators in their constructors; this file is the one place
// that chooses them: the installed settings suite, and a clock and scheduler
// that follow whatever is installed (tests install hand-driven ones).

#include "shell/SharedInstances.h"

#include "api/RuntimeConfigManager.h"
#include "audio/DictationSounds.h"
#include "audio/UnsentRecordings.h"
#include "foundation/AppSettings.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

namespace {

class InstalledClock : public Clock {
public:
    QDateTime now() const override { return Clock::shared().now(); }
    qint64 monotonicMs() const override { return Clock::shared().monotonicMs(); }
};

class InstalledScheduler : public Scheduler {
public:
    TimerId schedule(qint64 delayMs, QObject *context, std::function<void()> fn) override
    {
        return Scheduler::shared().schedule(delayMs, context, std::move(fn));
    }
    void cancel(TimerId id) override { Scheduler::shared().cancel(id); }
};

Clock &installedClock()
{
    static InstalledClock clock;
    return clock;
}

Scheduler &installedScheduler()
{
    static InstalledScheduler scheduler;
    return scheduler;
}

} // namespace

AppSettings &AppSettings::shared()
{
    static AppSettings *instance = new AppSettings(UserDefaults::standard());
    return *instance;
}

RuntimeConfigManager &RuntimeConfigManager::shared()
{
    static RuntimeConfigManager *instance = new RuntimeConfigManager(
        {UserDefaults::standard(), NotificationCenter::defaultCenter(), installedClock(), installedScheduler()});
    return *instance;
}

DictationSounds &DictationSounds::shared()
{
    static DictationSounds *instance = new DictationSounds();
    return *instance;
}

UnsentRecordings &UnsentRecordings::shared()
{
    static UnsentRecordings *instance = new UnsentRecordings(
        UnsentRecordings::defaultFolder(), UserDefaults::standard(), installedClock(), installedScheduler());
    return *instance;
}

TranscriptionServices wiring::transcriptionServices()
{
    return TranscriptionServices{UserDefaults::standard(), SecretStore::shared(), NotificationCenter::defaultCenter(),
                                 installedClock(),         installedScheduler(),  AppSettings::shared()};
}
