#include "account/OnboardingFlow.h"

#include "foundation/FoundationSettings.h"

#include "account/AccountSettings.h"

#include "platform/UserDefaults.h"

namespace onboarding {

std::optional<OnboardingStep> stepFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return OnboardingStep(raw);
}

QString title(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Microphone:
        return QStringLiteral("Microphone");
    case OnboardingStep::Paste:
        return QStringLiteral("Paste into apps");
    case OnboardingStep::TryIt:
        return QStringLiteral("Try it");
    }
    return {};
}

RowState rowState(OnboardingStep row, OnboardingStep current)
{
    if (int(row) < int(current))
        return RowState::Done;
    return row == current ? RowState::Current : RowState::Later;
}

QString accessibilityValue(RowState state)
{
    switch (state) {
    case RowState::Done:
        return QStringLiteral("Done");
    case RowState::Current:
        return QStringLiteral("Current step");
    case RowState::Later:
        return QString();
    }
    return {};
}

QString stepCaption(int number)
{
    return QStringLiteral("STEP ") + QString::number(number);
}

} // namespace onboarding

OnboardingFlow::OnboardingFlow(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults) {}

void OnboardingFlow::advance(OnboardingStep to)
{
    if (int(to) <= int(m_step))
        return; // no way back
    m_step = to;
    Q_EMIT stepChanged(to);
}

void OnboardingFlow::complete()
{
    m_defaults.setBool(foundationsettings::kHasCompletedOnboarding.name, true);
    m_defaults.synchronize();
    Q_EMIT finished();
}

#include "moc_OnboardingFlow.cpp"
