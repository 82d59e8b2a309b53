#include "analytics/core/TestedTypingWPM.h"

#include "foundation/VantorixSessionManager.h"

#include "platform/UserDefaults.h"

void saveTestedTypingWPM(int wordsPerMinute, UserDefaults &defaults)
{
    if (wordsPerMinute <= 0)
        return;
    const QString key = QStringLiteral("testedTypingWPM");
    defaults.setInteger(key, wordsPerMinute);
    defaults.synchronize();
    for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames()) {
        const auto suite = UserDefaults::suite(name);
        if (!suite || suite.get() == &defaults)
            continue;
        suite->setInteger(key, wordsPerMinute);
        suite->synchronize();
    }
}
