#pragma once
// The notetaker card of the settings page: the local "offer notes" switch
// and the service's notetaker settings as the store holds them. Each change
// sends exactly its one key path through the store and changes nothing
// locally: the controls show what the store reads back.

#include "api/MeetingRecords.h"
#include "meetings/TriggersEditorModel.h"

#include <QJsonObject>
#include <QObject>
#include <functional>

class MeetingsStore;
class UserDefaults;
struct TranscriptionModel;

class MeetingSettingsModel : public QObject {
    Q_OBJECT
public:
    static inline const QList<QPair<QString, QString>> kEmailChoices{
        {QStringLiteral("off"), QStringLiteral("Don't email")},
        {QStringLiteral("me"), QStringLiteral("To me")},
        {QStringLiteral("attendees"), QStringLiteral("To everyone invited")}};

    MeetingSettingsModel(MeetingsStore &store, std::function<UserDefaults &()> settings,
                         std::function<QList<TranscriptionModel>()> catalogue, QObject *parent = nullptr);

    MeetingsStore &store() const { return m_store; }
    bool offersNotes() const;
    void setOffersNotes(bool on);
    const std::optional<VantorixMeetingEffectiveSettings> &settings() const;
    QString qualityCaption() const;
    QString chatSubtitle() const;
    bool qualityLocked() const;
    bool emailLocked() const;
    TriggersEditorModel &triggers() { return m_triggers; }

    // The section came on screen.
    void appear();
    void setBestQuality(bool on);
    void setAutoJoin(bool on);
    void setSummary(bool on);
    void setNextSteps(bool on);
    void setAutoSend(const QString &code);
    void setChatAssistant(bool on);
    void savePhrases(const QList<VantorixMeetingChatTrigger> &phrases);
    void dismissNotice();

Q_SIGNALS:
    void changed();

private:
    void send(const QJsonObject &changes);

    MeetingsStore &m_store;
    std::function<UserDefaults &()> m_settings;
    std::function<QList<TranscriptionModel>()> m_catalogue;
    TriggersEditorModel m_triggers;
};
