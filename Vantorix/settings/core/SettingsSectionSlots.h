#pragma once
// Sections that other subsystems put on the settings pages. Each owner sets
// the factory of its slot when its feature is made; the settings page makes
// the section when it shows the pane that holds the slot, and shows a short
// note in a slot nobody set.

#include <array>
#include <cstddef>
#include <functional>

class QWidget;

enum class SettingsSlot {
    Capture, // screen context: capture the visible text
    OnDeviceModel, // local models: the on-device chat model card
    RecognitionBenchmark, // local models: the voice recognition benchmark row
    Clipboard, // clipboard history
    Meetings, // meetings and call recording
    ReadAloud, // read aloud
    VoiceCommands, // voice commands: the switch and the Tallyform key
    Count
};

class SettingsSectionSlots {
public:
    using Factory = std::function<QWidget *()>;

    void set(SettingsSlot slot, Factory make) { m_make[index(slot)] = std::move(make); }
    bool has(SettingsSlot slot) const { return bool(m_make[index(slot)]); }
    // A new section for the slot, or nullptr when its owner has not set it.
    QWidget *make(SettingsSlot slot) const
    {
        const Factory &make = m_make[index(slot)];
        return make ? make() : nullptr;
    }

private:
    static std::size_t index(SettingsSlot slot) { return static_cast<std::size_t>(slot); }

    std::array<Factory, static_cast<std::size_t>(SettingsSlot::Count)> m_make;
};
