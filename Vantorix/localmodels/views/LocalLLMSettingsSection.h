#pragma once
// The settings card of the on-device chat model ("On-device Model"): the
// model's row with its state and one control (download or retry, a busy
// indicator with a cancel button while installing, or the "Installed" mark),
// and once installed a field whose question the model answers in the card.
// It only reads the service's phase and the disk, and starts or cancels the
// installation; the installation goes on when the card is closed.

#include "localmodels/views/LocalLLMCardState.h"

#include "settings/views/SettingsSection.h"

#include <QCoroTask>

class LocalLLMService;
class QLabel;
class QLineEdit;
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
    QLineEdit *tryField() const { return m_tryField; }
    QString answerText() const; // empty while no answer is shown

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void ask();
    QCoro::Task<void> answer(QString question);

    LocalLLMService &m_service;
    LocalLLMCardState m_state;
    QWidget *m_icon = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_installed = nullptr;
    QPushButton *m_button = nullptr;
    QLineEdit *m_tryField = nullptr;
    QLabel *m_answer = nullptr;
    bool m_asking = false;
};
