#include "meetings/MeetingSettingsModel.h"

#include "foundation/DetachedTask.h"
#include "meetings/MeetingViewRules.h"
#include "meetings/core/MeetingsSettings.h"
#include "meetings/core/MeetingsStore.h"
#include "platform/UserDefaults.h"
#include "transcription/TranscriptionModel.h"

#include <QJsonArray>

MeetingSettingsModel::MeetingSettingsModel(MeetingsStore &store, std::function<UserDefaults &()> settings,
                                           std::function<QList<TranscriptionModel>()> catalogue, QObject *parent)
    : QObject(parent), m_store(store), m_settings(std::move(settings)), m_catalogue(std::move(catalogue)),
      m_triggers(this)
{
    const auto follow = [this] {
        const auto &s = m_store.settings();
        m_triggers.setSaved(s && s->chat ? s->chat->triggers : QList<VantorixMeetingChatTrigger>());
        Q_EMIT changed();
    };
    connect(&m_store, &MeetingsStore::changed, this, follow);
    connect(&m_triggers, &TriggersEditorModel::saveRequested, this, &MeetingSettingsModel::savePhrases);
    follow();
}

bool MeetingSettingsModel::offersNotes() const
{
    return ::settings::read(m_settings(), meetingssettings::kMeetingDetectionEnabled);
}

void MeetingSettingsModel::setOffersNotes(bool on)
{
    ::settings::write(m_settings(), meetingssettings::kMeetingDetectionEnabled, on);
    Q_EMIT changed();
}

const std::optional<VantorixMeetingEffectiveSettings> &MeetingSettingsModel::settings() const
{
    return m_store.settings();
}

QString MeetingSettingsModel::qualityCaption() const
{
    const auto &s = m_store.settings();
    return s ? meetingrules::qualityCaption(*s, m_catalogue ? m_catalogue() : QList<TranscriptionModel>()) : QString();
}

QString MeetingSettingsModel::chatSubtitle() const
{
    const auto &s = m_store.settings();
    return s ? meetingrules::wakeWordSentence(*s) : QString();
}

bool MeetingSettingsModel::qualityLocked() const
{
    const auto &s = m_store.settings();
    return s && s->quality_source == QStringLiteral("workspace");
}

bool MeetingSettingsModel::emailLocked() const
{
    const auto &s = m_store.settings();
    return s && !s->automations.summary && !s->automations.next_steps;
}

void MeetingSettingsModel::appear()
{
    startDetached(m_store.refreshSettings(), QStringLiteral("[MeetingSettingsModel] settings"));
}

void MeetingSettingsModel::send(const QJsonObject &changes)
{
    startDetached(m_store.updateSettings(changes), QStringLiteral("[MeetingSettingsModel] change"));
}

void MeetingSettingsModel::setBestQuality(bool on)
{
    send({{"quality", on ? QStringLiteral("best") : QStringLiteral("selected")}});
}

void MeetingSettingsModel::setAutoJoin(bool on)
{
    send({{"auto_join", on}});
}

void MeetingSettingsModel::setSummary(bool on)
{
    send({{"automations", QJsonObject{{"summary", on}}}});
}

void MeetingSettingsModel::setNextSteps(bool on)
{
    send({{"automations", QJsonObject{{"next_steps", on}}}});
}

void MeetingSettingsModel::setAutoSend(const QString &code)
{
    send({{"automations", QJsonObject{{"auto_send", code}}}});
}

void MeetingSettingsModel::setChatAssistant(bool on)
{
    send({{"chat", QJsonObject{{"assistant", on}}}});
}

void MeetingSettingsModel::savePhrases(const QList<VantorixMeetingChatTrigger> &phrases)
{
    QJsonArray list;
    for (const VantorixMeetingChatTrigger &t : phrases)
        list << QJsonObject{{"hear", t.hear}, {"send", t.send}};
    send({{"chat", QJsonObject{{"triggers", list}}}});
}

void MeetingSettingsModel::dismissNotice()
{
    m_store.setNotice(std::nullopt);
}

#include "moc_MeetingSettingsModel.cpp"
