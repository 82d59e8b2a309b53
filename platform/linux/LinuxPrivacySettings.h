#pragma once
// Starts the desktop's settings program from its desktop entry, the first of a
// short list of known entries that is installed.

#include "platform/PrivacySettings.h"

#include <QStringList>

class LinuxPrivacySettings : public PrivacySettings {
public:
    LinuxPrivacySettings();
    bool openPane(const QString &anchor) override;
    bool openSettingsApplication() override;
    std::optional<QRect> settingsWindow() const override { return std::nullopt; }
    Front frontmost() const override { return Front::SettingsOrSelf; }

    // The desktop entries tried, in order.
    static QStringList candidateEntries();

private:
    bool launchFirstInstalled();
};
