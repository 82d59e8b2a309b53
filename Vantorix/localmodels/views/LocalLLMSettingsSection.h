#pragma once
// The settings card of the on-device chat model ("On-device Model"): the
// model's row with its state and one control (download or retry, a busy
// indicator with a cancel button while installing, or the "Installed" mark).
// It only reads the service's phase and the disk, and starts or cancels the
// installation; the installation goes on when the card is closed.

#include "localmodels/views/LocalLLMCardState.h"

#include "settings/views/SettingsSection.h"

class LocalLLMService;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class LocalLLMSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    explicit LocalLLMSettingsSection(LocalLLMService &service, QWidget *parent = nullptr);

    const LocalLLMCardState &state() const { return m_state; }
    QString statusText() const;
    QPushButton *button() const { return m_button; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool showsInstalledMark() const;
    bool showsProgress() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    LocalLLMService &m_service;
    LocalLLMCardState m_state;
    QWidget *m_icon = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_installed = nullptr;
    QPushButton *m_button = nullptr;
};
