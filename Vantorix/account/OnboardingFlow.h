#pragma once
// The three-step onboarding a signed-in user sees until it is completed once:
// the microphone, typing into other applications, and a first take. The flow
// only moves forward; completing it writes "has_completed_onboarding" before
// finished() is announced.

#include <QObject>
#include <QString>
#include <optional>

class UserDefaults;

enum class OnboardingStep { Microphone = 0, Paste = 1, TryIt = 2 };

namespace onboarding {
std::optional<OnboardingStep> stepFromRaw(int raw);
QString title(OnboardingStep step);
enum class RowState { Done, Current, Later };
RowState rowState(OnboardingStep row, OnboardingStep current);
// "Done", "Current step" or empty.
QString accessibilityValue(RowState state);
// "STEP 1" …
QString stepCaption(int number);
} // namespace onboarding

class OnboardingFlow : public QObject {
    Q_OBJECT
public:
    explicit OnboardingFlow(UserDefaults &defaults, QObject *parent = nullptr);

    OnboardingStep step() const { return m_step; }
    void advance(OnboardingStep to);
    void complete();

Q_SIGNALS:
    void stepChanged(OnboardingStep step);
    void finished();

private:
    UserDefaults &m_defaults;
    OnboardingStep m_step = OnboardingStep::Microphone;
};
