#pragma once
// Notices that the user is in a call and offers, once per meeting (once per
// call when no meeting link is known), the service's notetaker or a
// recording here. Three sources: the call applications on the microphone
// (3 s on starts a call, 300 s off ends it), the meeting link in the focused
// tab of the browser in front, and the calendar's events as the meetings
// store knows them. Meeting keys asked about are kept across launches
// ("meetingDetectionAsked", seconds since 1970) and forgotten after 3 hours;
// links seen in a tab are remembered for 10 minutes.
//
// The prompt card, its two actions and the cards that follow them (the
// notetaker is sent or not, the recording started or not) are made here too.
//
// The sample (who uses the microphone, the tab's address) is taken off the
// main thread (the `sample` part answers on the main thread); everything
// else runs there. A tick that saw nobody, no browser in front and no call
// under way lets the detector rest while that answer holds (`quietFor`):
// until the wiring announces a change (wake()) or the sound server is due
// to be asked again.

#include "calls/AudioProcesses.h"
#include "calls/CallRecorder.h"
#include "calls/MeetingLink.h"

#include "api/MeetingRecords.h"

#include <QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class Clock;
class Scheduler;
class UserDefaults;

class MeetingDetector : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 4000;
    static constexpr double kOnMicrophone = 3;
    static constexpr double kOffMicrophone = 300;
    static constexpr double kTabWindow = 10800;
    static constexpr double kCallWindow = 600;
    static constexpr double kSeenFor = 600;
    static constexpr double kEarlyStart = 600;
    static constexpr double kEventWithoutEnd = 3600;

    struct CallApp {
        QString identity;
        QString platform;
        QString name;
    };
    static const QList<CallApp> &callApps();

    struct CallState {
        std::optional<QDateTime> onSince;
        std::optional<QDateTime> offSince;
        bool inCall = false;
    };

    // One look: who uses the microphone, and the browser in front with the
    // address of its focused tab (none when no browser is in front).
    struct Sample {
        QList<audioprocesses::Target> microphoneUsers;
        std::optional<QString> url;
        std::optional<audioprocesses::Target> browser;
    };

    struct Prompt {
        QString title;
        // The site of the tab the meeting was seen in, shown with the title.
        std::optional<QString> site;
        // Whose icon the card shows (none: the program's own).
        std::optional<audioprocesses::Target> app;
        std::function<void()> record;
        std::function<void()> notes;
    };

    // A card that follows an action.
    struct Card {
        QString message;
        std::optional<QString> actionTitle;
        std::function<void()> action;
        std::optional<double> seconds; // none: it stays until dismissed
    };

    struct Parts {
        UserDefaults *defaults = nullptr;
        const Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        // One sample, taken off the main thread; `done` runs on the main thread.
        std::function<void(std::function<void(Sample)> done)> sample;
        // How long a sample that saw nobody and no browser in front holds
        // with no announcement (wake()): none until one, else the ms until
        // the next look. Not set: no rest, the tick runs every 4 s.
        std::function<std::optional<qint64>()> quietFor;
        std::function<bool()> isRecording;
        // Starts a recording; true when one runs afterwards.
        std::function<bool(const CallRecorder::Call &)> record;
        std::function<void(const Prompt &)> showPrompt;
        // Posts a card; its id, for dismissCard.
        std::function<QString(const Card &)> postCard;
        std::function<void(const QString &id)> dismissCard;
        // The desktop window on the meetings page; with a call's name, its
        // new meeting sheet asks for that call's link.
        std::function<void(const QString &askedCall)> openMeetingsPage;
        std::function<std::optional<QString>()> clipboardText;
        // The meetings store: refreshed, then read.
        std::function<QCoro::Task<void>()> refreshUpcoming;
        std::function<QList<VantorixUpcomingMeeting>()> upcoming;
        std::function<QCoro::Task<void>()> refreshMeetings;
        std::function<QList<VantorixMeeting>()> meetings;
        // Sends the service's notetaker to a link; true when it will join.
        std::function<QCoro::Task<bool>(QString url)> sendNotetaker;
    };

    explicit MeetingDetector(Parts parts, QObject *parent = nullptr);

    void start();
    bool isStarted() const { return m_started; }
    // Something the sample reads may have changed (another window in front,
    // the sound server's streams): a resting detector looks at once.
    void wake();
    bool isResting() const { return m_resting; }
    static bool isEnabled(const UserDefaults &defaults);
    void tick();
    void evaluate(const Sample &sample, const QDateTime &now);
    void evaluate(const QList<audioprocesses::Target> &microphoneUsers, const QDateTime &now)
    {
        evaluate(Sample{microphoneUsers, std::nullopt, std::nullopt}, now);
    }

    bool recentlyAsked(const QString &key, const QDateTime &now, double within) const;
    void markAsked(const QString &key, const QDateTime &now);
    const QHash<QString, QDateTime> &asked() const { return m_asked; }
    const QHash<QString, CallState> &calls() const { return m_calls; }
    // Links seen in the tab in front during the last 10 minutes, oldest first.
    const QList<QPair<MeetingLink, QDateTime>> &seen() const { return m_seen; }

    // The link of the first calendar event of the platform under way (or
    // starting within 10 minutes) at `now`.
    static std::optional<MeetingLink> calendarLink(const QList<VantorixUpcomingMeeting> &events,
                                                   const QString &platform, const QDateTime &now);
    // Whether the service already has a notetaker (or a recording) on the link.
    static bool hasActiveMeeting(const QList<VantorixMeeting> &meetings, const QList<VantorixUpcomingMeeting> &events,
                                 const QString &url, const QString &key);

    // The prompt's actions.
    void startRecording(const CallRecorder::Call &call);
    void sendNotetaker(const MeetingLink &link);
    void startNotesWithoutLink(const CallApp &app);

Q_SIGNALS:
    void callStarted(const QString &name);

private:
    void callStartedFor(const CallApp &app, const std::optional<audioprocesses::Target> &target, const QDateTime &now);
    void askAbout(const MeetingLink &link, const std::optional<audioprocesses::Target> &app,
                  const std::optional<QString> &site, const QString &why, const QDateTime &now);
    QCoro::Task<> offerNotes(MeetingLink link, std::optional<audioprocesses::Target> app, std::optional<QString> site,
                             QString why);
    QCoro::Task<> lookUpCalendar(CallApp row, std::optional<audioprocesses::Target> app);
    void offerWithoutLink(const CallApp &row, const std::optional<audioprocesses::Target> &app);
    void openMeetingsPage(const QString &askedCall = {});
    void scheduleTick(qint64 delayMs = kTickMs);
    void restAfter(const Sample &sample);
    // Whether evaluating the sample would change nothing: no link in it, no
    // call application on the microphone, no call under way or being timed,
    // no tab seen in the last ten minutes.
    bool isQuiet(const Sample &sample) const;

    Parts m_p;
    bool m_started = false;
    bool m_checking = false;
    bool m_resting = false;
    quint64 m_tickTimer = 0;
    QHash<QString, CallState> m_calls;
    QList<QPair<MeetingLink, QDateTime>> m_seen;
    QHash<QString, QDateTime> m_asked;
};
