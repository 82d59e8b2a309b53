#pragma once
// What the settings page is opened with (through the navigation): the pane it
// shows. The pane is stored under "vantorix.settingsPane", so the page shows
// it at its next showing too.

#include "settings/SettingsPane.h"

struct SettingsRequest {
    SettingsPane pane = SettingsPane::Shortcuts;
};
