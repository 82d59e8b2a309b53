#pragma once
// The full-window onboarding: the backdrop, the step list on the left, the
// current step on the right. Starts at the microphone step every time it is
// made; finished() follows once "has_completed_onboarding" is written.

#include "account/PrivacyPane.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class ContentViewModel;
class OnboardingFlow;
class Permissions;
class Scheduler;
class UserDefaults;
class QStackedLayout;

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        ContentViewModel *viewModel = nullptr;
        UserDefaults *defaults = nullptr;
        Permissions *permissions = nullptr;
        Scheduler *scheduler = nullptr;
        std::function<void(PrivacyPane)> showHelp;
        std::function<QStringList()> keycapLabels;
        std::function<QWidget *(std::function<void()> onDone)> makeShortcutEditor;
        bool reduceMotion = false;
    };

    explicit OnboardingView(Deps deps, QWidget *parent = nullptr);
    OnboardingFlow &flow() { return *m_flow; }
    QWidget *currentStepView() const { return m_current; }

Q_SIGNALS:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showStep();
    class StepList;
    Deps m_deps;
    OnboardingFlow *m_flow = nullptr;
    StepList *m_list = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_current = nullptr;
};
