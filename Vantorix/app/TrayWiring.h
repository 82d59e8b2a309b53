#pragma once
// The tray application's dictation pipeline behind the delegate's dictation
// role, and the features the pipeline and the services built so far bring to
// the launch and the quit (app/Features.cpp lists them in order).

#include "shell/Feature.h"
#include "shell/ShellRoles.h"

#include <functional>
#include <memory>

class AppServices;
class UpdateEngine;

namespace wiring {

struct FeatureContext;
struct DictationShell;
class ClipboardStoreParts;
class RunningDelegate;

// The pipeline, made at the launch's "view model" step and taken down at the
// quit's last step.
class TrayDictation : public shellroles::Dictation {
public:
    using Maker = std::function<std::unique_ptr<DictationShell>()>;
    explicit TrayDictation(Maker maker);
    ~TrayDictation() override;

    void make() override;
    ContentViewModel *viewModel() const override;
    TakeControl *takeControl() const override;
    void connectCallbacks() override;
    void refreshActiveAutoEnterTarget() override;
    void release() override;

    // The running pipeline; null before the launch made it and after the quit.
    DictationShell *shell() const { return m_shell.get(); }

private:
    Maker m_maker;
    std::unique_ptr<DictationShell> m_shell;
};

// The tray application's pipeline: the take keys show the bar and ask the
// microphone through the delegate and the account, the surfaces' clicks open
// the delegate's windows, the platform's permissions answer the take.
std::unique_ptr<DictationShell> makeTrayDictationShell(AppServices &app, TrayDictation &dictation,
                                                       const RunningDelegate &running);

// The pipeline's features (each reaches the pipeline once the launch made it).
std::unique_ptr<Feature> purgeOldTakesFeature(const FeatureContext &context);
std::unique_ptr<Feature> projectsHubFeature(const FeatureContext &context,
                                            std::shared_ptr<ClipboardStoreParts> clipboard);
std::unique_ptr<Feature> notchIslandFeature(const FeatureContext &context);
std::unique_ptr<Feature> screenGlowFeature(const FeatureContext &context);
std::unique_ptr<Feature> pasteControllerFeature(const FeatureContext &context);
std::unique_ptr<Feature> audioEngineFeature(const FeatureContext &context);
// The take that waits for its text is kept as an unsent recording ("quit").
std::unique_ptr<Feature> unsentRecordingsFeature(const FeatureContext &context);
std::unique_ptr<Feature> transcriptionSocketFeature(const FeatureContext &context);
// The stored session's check and the account's actions (shellroles::Account).
std::unique_ptr<Feature> sessionCheckFeature(const FeatureContext &context);
std::unique_ptr<Feature> voiceCommandsFeature(const FeatureContext &context);
std::unique_ptr<Feature> runtimeConfigurationFeature(const FeatureContext &context);
std::unique_ptr<Feature> projectsAvailabilityFeature(const FeatureContext &context);
// Tells the user when the settings file cannot be written and tries it again
// every kSettingsRetryMs until it is.
inline constexpr qint64 kSettingsRetryMs = 30000;
std::unique_ptr<Feature> settingsFileFeature(const FeatureContext &context);
// The clipboard panels' keys (their feature starts them) are given up at quit.
std::unique_ptr<Feature> clipboardHotkeysFeature(const FeatureContext &context);
// The selection in the focused field of another application (shellroles::FocusedSelection).
std::unique_ptr<Feature> focusedSelectionFeature(const FeatureContext &context);
// The automatic update check at the end of the launch and the user's check
// (shellroles::UpdateCheck); none without an update engine.
std::unique_ptr<Feature> updaterFeature(const FeatureContext &context, UpdateEngine *updates);

// A feature of one launch step whose work is one call.
class LaunchAction : public Feature {
public:
    LaunchAction(QString name, std::function<void()> run) : m_name(std::move(name)), m_run(std::move(run)) {}
    QString name() const override { return m_name; }
    void start() override { m_run(); }

private:
    QString m_name;
    std::function<void()> m_run;
};

} // namespace wiring
