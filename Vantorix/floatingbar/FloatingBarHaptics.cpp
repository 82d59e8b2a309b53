#include "floatingbar/FloatingBarHaptics.h"

#include "floatingbar/FloatingBarSettings.h"

#include "platform/Clock.h"
#include "platform/HapticPerformer.h"
#include "platform/UserDefaults.h"

FloatingBarHaptics::FloatingBarHaptics(HapticPerformer &performer, UserDefaults &defaults, Scheduler &scheduler)
    : m_performer(performer), m_defaults(defaults), m_scheduler(scheduler)
{}

bool FloatingBarHaptics::isEnabled() const
{
    const QVariant stored = m_defaults.object(floatingbarsettings::kHaptics.name);
    if (stored.typeId() != QMetaType::Bool)
        return floatingbarsettings::kHaptics.fallback;
    return stored.toBool();
}

void FloatingBarHaptics::perform(NotchIslandPhase phase)
{
    if (!isEnabled())
        return;
    switch (phase) {
    case NotchIslandPhase::Listening: {
        m_performer.perform(HapticPerformer::Pattern::LevelChange);
        HapticPerformer *performer = &m_performer;
        // The second pulse is not cancelled by later takes.
        m_scheduler.schedule(90, nullptr, [performer] { performer->perform(HapticPerformer::Pattern::LevelChange); });
        break;
    }
    case NotchIslandPhase::Writing:
        m_performer.perform(HapticPerformer::Pattern::Generic);
        break;
    case NotchIslandPhase::Typed:
        m_performer.perform(HapticPerformer::Pattern::Alignment);
        break;
    case NotchIslandPhase::LimitReached:
        m_performer.perform(HapticPerformer::Pattern::LevelChange);
        break;
    }
}
