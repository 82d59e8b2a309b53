#pragma once
// The chat views in the program: the service's chat model list, the AI
// Employee page with its "New agent" form, the Chat Hub's content and the
// floating chat's conversation, and the feature that names them at launch.

#include "chatviews/ChatModelPicker.h"

#include <QString>
#include <functional>
#include <memory>

class APIService;
class AppServices;
class AvatarImageCache;
class DesktopPages;
class EmployeeChatStore;
class Feature;
class Navigation;
class QWidget;
class Scheduler;
class UserDefaults;
class WindowSurfaces;
class ChatHubView;

namespace wiring {

struct FeatureContext;
struct ChatServices;
struct PageParts;
class TrayDictation;

// GET <API origin>/vantorix/models: no headers, any status, no redirect, within a deadline.
ChatModelPicker::Fetch chatModelsFetch(APIService &api, UserDefaults &defaults, Scheduler &scheduler);

// The AI Employee page: the empty state while there is no employee, else the
// written conversation with the selected one; it takes EmployeeChatRequest.
void addEmployeeChatPage(DesktopPages &pages, PageParts &parts);

// The chat page: one conversation with the AI beside the employees', shared
// with the view model's conversation.
void addChatPage(DesktopPages &pages, PageParts &parts);

// The "New agent" form over `parent`; a created employee joins the store,
// is selected and its page opens (navigation; none: the store only).
void showNewEmployeeSheet(EmployeeChatStore &store, AvatarImageCache &avatars, const QString &avatarBase,
                          Navigation *navigation, QWidget *parent);

// The Chat Hub's content and the floating chat's conversation over the
// program's chat services.
std::function<ChatHubView *(std::function<void()> onClose, WindowSurfaces *surfaces)>
chatHubContent(AppServices &app, ChatServices &chat);
std::function<QWidget *()> floatingConversation(AppServices &app, ChatServices &chat);

// Names the chat views in the launch (what they show is made with the windows).
std::unique_ptr<Feature> chatViewsFeature(const FeatureContext &context);

} // namespace wiring
