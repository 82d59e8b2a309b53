#pragma once
// The "Notetaker" card of the settings page's Meetings pane.

#include "meetings/MeetingSettingsModel.h"

#include <QWidget>

class MeetingNoticeRow;
class MeetingTriggersEditor;
class QLabel;
class SettingsPickerRowWithLabels;
class SettingsRow;

class MeetingSettingsSection : public QWidget {
    Q_OBJECT
public:
    MeetingSettingsSection(MeetingSettingsModel &model, std::function<bool(const QUrl &)> openUrl,
                           QWidget *parent = nullptr);

    SettingsRow *offerNotesRow() const { return m_offer; }
    SettingsRow *qualityRow() const { return m_quality; }
    SettingsRow *autoJoinRow() const { return m_autoJoin; }
    SettingsRow *summaryRow() const { return m_summary; }
    SettingsRow *nextStepsRow() const { return m_nextSteps; }
    SettingsPickerRowWithLabels *emailRow() const { return m_email; }
    SettingsRow *chatRow() const { return m_chat; }
    QLabel *signInLabel() const { return m_signIn; }
    QWidget *settingsBlock() const { return m_block; }
    MeetingNoticeRow *noticeRow() const { return m_notice; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    MeetingSettingsModel &m_model;
    MeetingNoticeRow *m_notice;
    SettingsRow *m_offer;
    QLabel *m_signIn;
    QWidget *m_block;
    SettingsRow *m_quality;
    SettingsRow *m_autoJoin;
    SettingsRow *m_summary;
    SettingsRow *m_nextSteps;
    SettingsPickerRowWithLabels *m_email;
    SettingsRow *m_chat;
    MeetingTriggersEditor *m_triggers;
};
