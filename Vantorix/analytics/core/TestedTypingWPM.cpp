#include "analytics/core/TestedTypingWPM.h"

#include "analytics/core/AnalyticsSettings.h"

#include "foundation/VantorixSessionManager.h"

#include "platform/UserDefaults.h"

void saveTestedTypingWPM(int wordsPerMinute, UserDefaults &defaults)
{
    if (wordsPerMinute <= 0)
        return;
    const auto &key = analyticssettings::testedTypingWPM;
    settings::write(defaults, key, wordsPerMinute);
    defaults.synchronize();
    for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames()) {
        const auto suite = defaults.suite(name);
        if (!suite || suite.get() == &defaults)
            continue;
        settings::write(*suite, key, wordsPerMinute);
        suite->synchronize();
    }
}
