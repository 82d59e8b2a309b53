#pragma once
// Records what was opened; the window and the front are set by the test.

#include "platform/PrivacySettings.h"

#include <QStringList>

class MemoryPrivacySettings : public PrivacySettings {
public:
    bool openPane(const QString &anchor) override
    {
        openedPanes.append(anchor);
        return paneOpens;
    }
    bool openSettingsApplication() override
    {
        ++applicationOpens;
        return applicationOpensOk;
    }
    std::optional<QRect> settingsWindow() const override { return window; }
    Front frontmost() const override { return front; }

    QStringList openedPanes;
    int applicationOpens = 0;
    bool paneOpens = true;
    bool applicationOpensOk = true; // false: no settings program on this desktop
    std::optional<QRect> window;
    Front front = Front::SettingsOrSelf;
};
