#pragma once
// The bodies of the settings page's nine panes: their sections 32 points
// apart, this subsystem's own and those other subsystems supply.

#include "settings/SettingsPane.h"

class QWidget;
class SettingsPage;
struct SettingsPageContext;

namespace settingspanes {

QWidget *makePaneBody(SettingsPane pane, const SettingsPageContext &context, SettingsPage &page);

} // namespace settingspanes
