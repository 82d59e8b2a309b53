#pragma once
// Route families of the stand-in; each installs its routes on the service.

namespace devservice {
class DevService;
class ClipboardStandIn;
namespace routes {
void installAuth(DevService &service); // sign-in, connect and disconnect
void installAccount(DevService &service); // profile, account, usage, plans, contexts, runtime config
void installChat(DevService &service); // chat (whole and stream), telemetry, contacts
void installCommands(DevService &service);
void installWords(DevService &service);
void installStats(DevService &service); // dashboard, daily analytics, coach
void installTranscriptions(DevService &service); // history, audio address, deletion, HTTP transcription
void installTime(DevService &service);
void installLists(DevService &service);
void installPlaybooks(DevService &service);
void installMeetings(DevService &service); // "/vantorix/meetings/..." and, with testControl, "/__control/meetings"
void installWebLogin(DevService &service); // the web sign-in page on the web port
void installWebWorkflows(DevService &service); // the web workflow editor's pages on the web port
void installWebSiteIcons(DevService &service); // sites' "/favicon.ico" and the icon service's "/ip3/<host>.ico"
void installUpdates(DevService &service); // the update feed and its archive (web origin)
void installAvatars(DevService &service); // the avatar pictures (web origin, no authorisation)
void installControl(DevService &service); // "/__control/...", only with testControl
void installClipboard(DevService &service); // Ask AI ("/ai/chat") and the projects (ClipboardStandIn)
void installProjects(DevService &service, ClipboardStandIn &standIn);
} // namespace routes
} // namespace devservice
