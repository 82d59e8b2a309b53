#pragma once
// Sends kept takes again: the unsent store's sender and delivery callback.
//
// A re-send uploads one take to "/vantorix/transcribe" as a multipart form
// with the settings current at re-send time, and reports delivered, retry
// later or refused. A late transcript is never typed anywhere: it goes on the
// clipboard with a notice. A re-send touches none of the live pipeline's state.
// Main thread.

#include "audio/UnsentRecordings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class APIService;
class Clock;
class Scheduler;
class VantorixSessionManager;

class UnsentResender : public QObject {
    Q_OBJECT
public:
    // The view model's settings, read at the moment a re-send runs.
    struct Settings {
        QString selectedModel;
        QString selectedLanguage;
        QStringList dictationLanguages;
        bool keepFillerWords = false;
        QString prompt; // the transcription prompt; empty: not sent
        QString dictionary; // the dictionary JSON text; empty: not sent
    };

    struct Hooks {
        std::function<bool()> isSignedIn;
        std::function<Settings()> settings;
        // default: the system clipboard; "not available" (logged) without a GUI application
        std::function<void(const QString &text)> setClipboard;
        std::function<void(const QString &message, double seconds)> showSuccessToast;
        // Tells the user of takes that were set aside (another account's).
        std::function<void(const QString &message, double seconds)> showNotice;
        // A client event: name, step, status, transport, duration in ms, extra fields.
        std::function<void(const QString &event, const QString &step, const QString &status, const QString &transport,
                           qint64 durationMs, const QVariantMap &extra)>
            sendClientEvent;
    };

    // A re-send's deadline runs on the scheduler; the clock dates a late
    // delivery against the take's keeping.
    // The session manager gives the device identifier of each re-send.
    UnsentResender(APIService &api, VantorixSessionManager &session, Clock &clock, Scheduler &scheduler, Hooks hooks,
                   QObject *parent = nullptr);

    // Sets the store's sender and delivery callback (held weakly) and prunes it.
    void install(UnsentRecordings &store);

    void resend(const QString &takePath, const UnsentRecordings::Info &info, UnsentRecordings::Completion completion);
    void reportRecoveredDictation(const QString &text, const UnsentRecordings::Info &info);
    void reportSetAside(int count);
    // "2 recordings made under another account were kept aside. …"
    static QString setAsideNotice(int count);

Q_SIGNALS:
    // A late transcript that is not empty, trimmed, with why its take had been
    // kept (the record's reason text); also where the text goes when no
    // clipboard is available (a console run).
    void dictationRecovered(const QString &text, const QString &reasonText);

public:
    // max(120, 60 + max(0, seconds - 60) / 10)
    static int timeoutSeconds(double recordedSeconds);
    // The outcome of an answer: HTTP status (0 when there was none), whether the
    // transport failed, and the body.
    static UnsentRecordings::Outcome outcomeFor(int status, bool transportError, const QByteArray &body);
    // The form fields, in order, for one re-send.
    static QList<QPair<QString, QString>> formFields(const UnsentRecordings::Info &info, const Settings &settings,
                                                     const QString &deviceID, const QString &requestID);

private:
    APIService &m_api;
    VantorixSessionManager &m_session;
    Clock &m_clock;
    Scheduler &m_scheduler;
    Hooks m_hooks;
    UnsentRecordings *m_store = nullptr;
};
