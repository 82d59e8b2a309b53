#pragma once
// What the settings page decides: the pane it shows, stored under
// "vantorix.settingsPane" (none stored, or a name that is no pane: the
// shortcuts pane). Choosing a pane, or a request the navigation brings,
// stores it; the page follows paneChanged.

#include "settings/SettingsPane.h"
#include "settings/pages/SettingsRequest.h"

#include <QObject>

class UserDefaults;

class SettingsPageModel : public QObject {
    Q_OBJECT
public:
    explicit SettingsPageModel(UserDefaults &defaults, QObject *parent = nullptr);

    SettingsPane pane() const { return m_pane; }
    void selectPane(SettingsPane pane);
    void open(const SettingsRequest &request) { selectPane(request.pane); }
    // Stores a request's pane for the page's next showing (no page shown).
    static void store(UserDefaults &defaults, const SettingsRequest &request);

Q_SIGNALS:
    void paneChanged(SettingsPane pane);

private:
    UserDefaults &m_defaults;
    SettingsPane m_pane;
};
