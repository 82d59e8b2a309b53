#pragma once
// The settings page of the desktop window, over the account's services and
// the sections every subsystem supplies, with the actions that reach the
// window and the application.

#include "settings/core/AccountProfileStore.h"
#include "home/core/SiteFavicon.h"

#include <QString>
#include <functional>

class DesktopPages;
class QNetworkAccessManager;
class QWidget;
class Scheduler;

namespace wiring {

class AccountShell;
struct PageParts;

// What only the tray application can do or make.
struct SettingsPageActions {
    std::function<void()> restartApplication;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    std::function<QString()> versionString;
    // The voice shortcuts section (the hot keys' store lives with the tray's dictation).
    std::function<QWidget *()> makeShortcutsSection;
    // After a bar design is stored.
    std::function<void(const QString &placement)> barPlacementChosen;
    // Whether an on-device engine can run here (the local models' readiness).
    std::function<bool(const QString &code)> isEngineUsable;
    // Why it cannot run here; empty when it can.
    std::function<QString(const QString &code)> engineUnavailableReason;
    // The voices of spoken answers and why one cannot run here.
    std::function<QList<QPair<QString, QString>>()> voices;
    std::function<QString(const QString &code)> voiceUnavailableReason;
};

// Escape and "Settings" run closeSettings; "Log Out" and a deleted account sign out
// (signOutOfDesktop).
QWidget *makeSettingsPage(AccountShell &account, const SettingsPageActions &actions,
                          std::function<void()> closeSettings, std::function<void()> resetOnboarding,
                          std::function<QWidget *()> makePermissionsSection);

// The settings page, its permissions pane the account's; it takes
// SettingsRequest (the pane to show).
void addSettingsPage(DesktopPages &pages, PageParts &parts);

// The account photo's download: GET with "Accept: image/*", no credentials, no
// redirect, at most 10 seconds and AccountProfileStore::kMaxPhotoBytes.
AccountProfileStore::PhotoFetcher accountPhotoFetcher(QNetworkAccessManager &network, Scheduler &scheduler);
// "$XDG_DATA_HOME/Vantorix/account-photo".
QString accountPhotoFile();
// The site icons' download: https only, the rest as the photo's, at most
// SiteFavicon::kMaxBytes.
SiteFavicon::Fetcher siteFaviconFetcher(QNetworkAccessManager &network, Scheduler &scheduler);

} // namespace wiring
