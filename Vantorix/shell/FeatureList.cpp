#include "shell/FeatureList.h"

#include "shell/ShellRoles.h"

#include "foundation/FileLog.h"

FeatureList &FeatureList::add(LaunchStep launch, QuitStep quit, std::unique_ptr<Feature> feature)
{
    Entry entry;
    entry.name = feature->name();
    entry.launch = launch;
    entry.quit = quit;
    entry.feature = std::move(feature);
    m_entries.push_back(std::move(entry));
    return *this;
}

FeatureList &FeatureList::notAvailable(const QString &name, LaunchStep launch, QuitStep quit,
                                       std::function<bool()> quitAskedFor)
{
    Entry entry;
    entry.name = name;
    entry.launch = launch;
    entry.quit = quit;
    entry.quitAskedFor = std::move(quitAskedFor);
    m_entries.push_back(std::move(entry));
    return *this;
}

bool FeatureList::replace(std::unique_ptr<Feature> feature)
{
    for (Entry &entry : m_entries) {
        if (entry.name == feature->name()) {
            entry.feature = std::move(feature);
            entry.quitAskedFor = nullptr;
            return true;
        }
    }
    return false;
}

void FeatureList::launch(LaunchStep step) const
{
    for (const Entry &entry : m_entries) {
        if (entry.launch != step)
            continue;
        if (!entry.feature) {
            shellroles::logNotAvailable(entry.name);
            continue;
        }
        verboseLog(QStringLiteral("[AppDelegate] Launch: ") + entry.name);
        entry.feature->start();
    }
}

void FeatureList::quit(QuitStep step) const
{
    for (const Entry &entry : m_entries) {
        if (entry.quit != step)
            continue;
        if (!entry.feature) {
            if (!entry.quitAskedFor || entry.quitAskedFor())
                shellroles::logNotAvailable(entry.name);
            continue;
        }
        if (!entry.feature->hasSomethingToStop())
            continue;
        verboseLog(QStringLiteral("[AppDelegate] Quit: ") + entry.name);
        entry.feature->stop();
    }
}

bool FeatureList::anyBusy(Feature::Busy busy) const
{
    for (const Entry &entry : m_entries) {
        if (!entry.feature)
            continue;
        const Feature::Busy answer = entry.feature->busy();
        if (answer == busy || (busy == Feature::Busy::Busy && answer == Feature::Busy::Recording))
            return true;
    }
    return false;
}
