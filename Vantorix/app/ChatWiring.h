#pragma once
// The chat services in the program: the employee store (its selection feeds
// the floating chat), voice chat over HTTP behind the take modes' role, and
// the feature that writes the store's waiting changes at quit. Made by the
// dictation pipeline before its view model, which takes the role.

#include "floatingbar/EmployeeChatSelection.h"
#include "pipeline/ContentViewModel.h"

#include <memory>

class AppServices;
class DesktopPages;
class AvatarImageCache;
class EmployeeChatStore;
class EmployeeTextChat;
class Feature;
class TextChat;
class VoiceChatOverHTTP;

namespace wiring {

struct FeatureContext;
class ProgramRecordingModes;
class TrayDictation;

// The floating chat's selection over the employee store.
class StoreEmployeeChatSelection : public EmployeeChatSelection {
public:
    explicit StoreEmployeeChatSelection(EmployeeChatStore &store) : m_store(store) {}
    std::optional<QString> selectedEmployeeId() const override;
    void setSelectedEmployeeId(const QString &id) override;
    void markRead(const QString &id) override;

private:
    EmployeeChatStore &m_store;
};

struct ChatServices {
    // services: the pipeline's collaborators (its upload and request maker).
    ChatServices(AppServices &app, const ContentViewModel::Services &services);
    ~ChatServices();
    // The view model whose chat takes go out here.
    void attach(ContentViewModel &viewModel);

    std::unique_ptr<EmployeeChatStore> store;
    std::unique_ptr<StoreEmployeeChatSelection> selection;
    std::unique_ptr<VoiceChatOverHTTP> voiceChat;
    std::unique_ptr<ProgramRecordingModes> recordingModes;
    // Typed chat messages of the attached view model (made by attach()).
    std::unique_ptr<TextChat> textChat;
    // Typed messages to the AI employees, answered into their threads (made by attach()).
    std::unique_ptr<EmployeeTextChat> employeeChat;
    // The employees' avatar pictures for the run.
    std::unique_ptr<AvatarImageCache> avatars;

private:
    AppServices &m_app;
    ContentViewModel::Services m_services;
    // Expires before the members above go: avatar answers after that are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Writes the store's waiting changes at quit.
std::unique_ptr<Feature> chatFeature(const FeatureContext &context);

} // namespace wiring
