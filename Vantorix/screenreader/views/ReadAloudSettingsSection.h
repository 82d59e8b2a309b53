#pragma once
// The read-aloud block of the settings page, on the settings' card titled
// "Read Aloud": the main switch (everything else shows only while it is on),
// the option switches, shortcut, bar position, speed, voices, and the cloud
// voice's key form. It paints the reader's settings, the center and the
// section's model.

#include "settings/views/SettingsSection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class ReadAloudSettingsModel;
class ScreenReaderCenter;
class ScreenReaderSettings;
class SettingsRow;

class ReadAloudSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    ReadAloudSettingsSection(ScreenReaderSettings &settings, ScreenReaderCenter &center, ReadAloudSettingsModel &model,
                             QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ScreenReaderSettings &m_settings;
    ScreenReaderCenter &m_center;
    ReadAloudSettingsModel &m_model;
    SettingsRow *m_enabled = nullptr;
    QWidget *m_rest = nullptr;
    QLabel *m_deferral = nullptr;
    SettingsRow *m_button = nullptr;
    SettingsRow *m_articles = nullptr;
    SettingsRow *m_scroll = nullptr;
    QComboBox *m_shortcut = nullptr;
    QLabel *m_shortcutTaken = nullptr;
    QComboBox *m_bar = nullptr;
    QSlider *m_speed = nullptr;
    QLabel *m_speedLabel = nullptr;
    QComboBox *m_greek = nullptr;
    QComboBox *m_english = nullptr;
    QWidget *m_keyForm = nullptr;
    QLineEdit *m_key = nullptr;
    QLineEdit *m_region = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_savedRow = nullptr;
    QLabel *m_inUse = nullptr;
    QLabel *m_savedText = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_access = nullptr;
    bool m_refreshing = false;
};
