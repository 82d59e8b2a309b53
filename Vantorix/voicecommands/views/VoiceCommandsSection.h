#pragma once
// The settings page's "Voice Commands" section: the switch, the folder whose
// ".env" file holds the Tallyform key (typed or chosen), and a line that says
// whether voice commands are ready or what is missing, with "Check Again".
// It only paints VoiceCommandsSetup and hands it the user's changes.

#include "settings/views/SettingsSection.h"

class QLabel;
class QLineEdit;
class SettingsRow;
class VoiceCommandsSetup;

class VoiceCommandsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit VoiceCommandsSection(VoiceCommandsSetup &setup, QWidget *parent = nullptr);

private:
    void refresh();

    VoiceCommandsSetup &m_setup;
    SettingsRow *m_switch;
    QLineEdit *m_folder;
    QLabel *m_status;
};
