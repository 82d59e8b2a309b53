#include "meetings/views/MeetingSettingsSection.h"

#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingTriggersEditor.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSection.h"

#include <QLabel>
#include <QVBoxLayout>

MeetingSettingsSection::MeetingSettingsSection(MeetingSettingsModel &model, std::function<bool(const QUrl &)> openUrl,
                                               QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsSection(QStringLiteral("Notetaker"), this);
    outer->addWidget(section);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(meetingwidgets::text(
        QStringLiteral("Vantorix sends a notetaker to your Google Meet, Zoom, Teams and Webex calls, transcribes them "
                       "and writes the notes. Start one from the Meetings tab, or from the notification when a call "
                       "starts."),
        12, QFont::Normal, true, content));
    m_notice = new MeetingNoticeRow(std::move(openUrl), content);
    column->addWidget(m_notice);
    m_offer = new SettingsRow(QStringLiteral("Offer notes when a call starts"),
                              QStringLiteral("Shows Start notes when Zoom is in a call, or a meeting link is open in "
                                             "your browser"),
                              m_model.offersNotes(), content);
    m_offer->setObjectName(QStringLiteral("offer-notes-row"));
    column->addWidget(m_offer);
    m_signIn = meetingwidgets::text(QStringLiteral("Sign in to Vantorix to change these settings."), 12, QFont::Normal,
                                    true, content);
    column->addWidget(m_signIn);

    m_block = new QWidget(content);
    auto *block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(16);
    m_quality = new SettingsRow(QStringLiteral("Best quality"), QString(), false, m_block);
    m_quality->setObjectName(QStringLiteral("best-quality-row"));
    m_autoJoin = new SettingsRow(QStringLiteral("Record every meeting"),
                                 QStringLiteral("Send the notetaker to every meeting in your calendar that has a video "
                                                "link"),
                                 false, m_block);
    m_autoJoin->setObjectName(QStringLiteral("record-every-meeting-row"));
    m_summary = new SettingsRow(QStringLiteral("Key points"),
                                QStringLiteral("Sum up each meeting: a short summary and the points worth keeping"),
                                false, m_block);
    m_nextSteps = new SettingsRow(QStringLiteral("Next steps"),
                                  QStringLiteral("List who does what next, as the meeting said it"), false, m_block);
    m_email = new SettingsPickerRowWithLabels(QStringLiteral("Email the notes"), MeetingSettingsModel::kEmailChoices,
                                              QStringLiteral("off"), m_block);
    m_chat = new SettingsRow(QStringLiteral("Answer in the meeting chat"), QString(), false, m_block);
    m_triggers = new MeetingTriggersEditor(m_model.triggers(), m_block);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_quality, m_autoJoin, m_summary, m_nextSteps, m_email, m_chat, m_triggers})
        block->addWidget(w);
    block->addWidget(meetingwidgets::text(QStringLiteral("The notetaker hears a call live in English. Other languages "
                                                         "reach it minutes late, so replies to them come late too."),
                                          11, QFont::Normal, true, m_block));
    column->addWidget(m_block);
    section->setContent(content);

    connect(m_offer, &SettingsRow::toggled, &m_model, &MeetingSettingsModel::setOffersNotes);
    // Each control hands its change to the store and goes on showing the
    // store's value until the store has read the settings back.
    const auto follow = [this](SettingsRow *row, void (MeetingSettingsModel::*setter)(bool)) {
        connect(row, &SettingsRow::toggled, this, [this, setter](bool on) {
            (m_model.*setter)(on);
            refresh();
        });
    };
    follow(m_quality, &MeetingSettingsModel::setBestQuality);
    follow(m_autoJoin, &MeetingSettingsModel::setAutoJoin);
    follow(m_summary, &MeetingSettingsModel::setSummary);
    follow(m_nextSteps, &MeetingSettingsModel::setNextSteps);
    follow(m_chat, &MeetingSettingsModel::setChatAssistant);
    connect(m_email, &SettingsPickerRowWithLabels::selectionChosen, this, [this](const QString &code) {
        m_model.setAutoSend(code);
        refresh();
    });
    connect(m_notice, &MeetingNoticeRow::dismissed, &m_model, &MeetingSettingsModel::dismissNotice);
    connect(&m_model, &MeetingSettingsModel::changed, this, &MeetingSettingsSection::refresh);
    refresh();
}

void MeetingSettingsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.appear();
}

void MeetingSettingsSection::refresh()
{
    m_notice->setNotice(m_model.store().notice());
    m_offer->setOn(m_model.offersNotes());
    const auto &s = m_model.settings();
    m_signIn->setVisible(!s);
    m_block->setVisible(s.has_value());
    if (!s)
        return;
    m_quality->setOn(s->quality == QLatin1String("best"));
    m_quality->setEnabled(!m_model.qualityLocked());
    m_quality->setSubtitle(m_model.qualityCaption());
    m_autoJoin->setOn(s->auto_join);
    m_summary->setOn(s->automations.summary);
    m_nextSteps->setOn(s->automations.next_steps);
    m_email->setSelection(s->automations.auto_send);
    m_email->setEnabled(!m_model.emailLocked());
    m_chat->setOn(s->chat && s->chat->assistant);
    m_chat->setSubtitle(m_model.chatSubtitle());
}

#include "moc_MeetingSettingsSection.cpp"
