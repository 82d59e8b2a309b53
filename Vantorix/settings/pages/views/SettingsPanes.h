#pragma once
// The bodies of the settings page's nine panes: their sections 32 points
// apart, this subsystem's own and those other subsystems supply.

#include "settings/SettingsPane.h"

class QWidget;
class SettingsPageView;
struct SettingsPageContext;

namespace settingspanes {

// The engines of the "Local transcription" menu, (code, shown name), in menu order.
const QList<QPair<QString, QString>> &localEngines();

QWidget *makePaneBody(SettingsPane pane, const SettingsPageContext &context, SettingsPageView &page);

} // namespace settingspanes
