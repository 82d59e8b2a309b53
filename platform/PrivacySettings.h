#pragma once
// The desktop's settings program, where the user grants what the application
// cannot grant itself.
//
// Implementations: memory/MemoryPrivacySettings (tests) and
// linux/LinuxPrivacySettings, which starts the desktop's settings program
// through its desktop entry (GIO) when one is installed. Linux has no privacy
// panes, so the anchor only names what the user is looking for; the settings
// window is not located there (no anchor), and the help panel takes its place
// at the bottom of the screen.

#include <QRect>
#include <QString>
#include <optional>

class PrivacySettings {
public:
    virtual ~PrivacySettings() = default;

    // Opens the settings at the pane with this anchor; false when nothing opened.
    virtual bool openPane(const QString &anchor) = 0;
    // Opens the settings program itself; false when there is none.
    virtual bool openSettingsApplication() = 0;
    // The settings program's window (screen coordinates, y downwards), when known.
    virtual std::optional<QRect> settingsWindow() const = 0;
    // Who is in front: nobody, the settings program or this application, or another one.
    enum class Front { Nobody, SettingsOrSelf, Other };
    virtual Front frontmost() const = 0;
};

class UnavailablePrivacySettings : public PrivacySettings {
public:
    bool openPane(const QString &) override { return false; }
    bool openSettingsApplication() override { return false; }
    std::optional<QRect> settingsWindow() const override { return std::nullopt; }
    Front frontmost() const override { return Front::SettingsOrSelf; }
};
