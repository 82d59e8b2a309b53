#pragma once
// The playbooks' own setting: the icon the user chose for each playbook, a
// map from the playbook's id to a symbol name, written whole.

#include "platform/SettingsKey.h"

#include <QVariantMap>

namespace playbookssettings {

inline const settings::Key<QVariantMap> kPlaybookIcons{QStringLiteral("vantorix.playbookIcons"), {}};

} // namespace playbookssettings
