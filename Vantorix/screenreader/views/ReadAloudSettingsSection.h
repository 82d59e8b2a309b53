#pragma once
// The read-aloud block of the settings page: the main switch (everything
// else shows only while it is on), the options, shortcut, bar position,
// speed, voices, and the cloud voice's key form. It paints the reader's
// settings, the center and the section's model.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class ReadAloudSettingsModel;
class ScreenReaderCenter;
class ScreenReaderSettings;

class ReadAloudSettingsSection : public QWidget {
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
    QCheckBox *m_enabled = nullptr;
    QWidget *m_rest = nullptr;
    QLabel *m_deferral = nullptr;
    QCheckBox *m_button = nullptr;
    QCheckBox *m_articles = nullptr;
    QCheckBox *m_scroll = nullptr;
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
