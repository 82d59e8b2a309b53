#pragma once
// The desktop window put together: its layers and pages (each made by its
// owner's factory), the shell's work with the service, and the sign-out.

#include "app/AccountWindows.h"

#include <memory>

class DesktopWindow;

#include <QUrl>

namespace wiring {

class AccountShell;

std::unique_ptr<DesktopWindow> makeDesktopWindow(AccountShell &account, const AccountWindows::Options &options);

// Signs the user out here at once: the e-mail, the token, the session keys,
// the dictionary and the profile go, the socket closes, and the device gets a
// new identifier. The service is told with the device and token as they were.
void signOutOfDesktop(AccountShell &account);

// Opens one of the account's web pages (Edit Profile, Billing) through the
// desktop's launcher, which says whether a browser took it: when none did,
// a toast tells the user where the page is.
void openAccountPage(AccountShell &account, const QUrl &url);

} // namespace wiring
