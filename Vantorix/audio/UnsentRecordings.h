#pragma once
// Takes whose text never came back, kept on disk and sent again later.
//
// The folder "<application support>/Vantorix/Unsent" holds each kept take's
// WAV file and, beside it, a JSON record of the same base name. The oldest
// pending take is re-sent through `sender` on a back-off schedule (5 s after a
// take is kept, 1 s after a delivery, and 5, 15, 30, 60, 120, 300, then 600 s
// after each answer that asks to try later). A take the service refuses waits
// for the next manual retry, socket connection or kept take; the takes after
// it go on being sent.
//
// Main thread, except retryNow() and the sender's completion, which may be
// called from anywhere.

#include "platform/Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class UserDefaults;

class UnsentRecordings : public QObject {
    Q_OBJECT
public:
    // The take's translation request, sent again with the take.
    struct Translation {
        QString from;
        QString to;
        friend bool operator==(const Translation &, const Translation &) = default;
    };

    struct Info {
        QString reason = QStringLiteral("unknown");
        double recordedSeconds = 0;
        double keptAt = 0; // seconds since 2001-01-01 00:00:00 UTC
        qint64 attempts = 0;
        std::optional<QString> owner;
        std::optional<Translation> translation;

        QString reasonText() const;
        QDateTime keptAtDate() const;
        QJsonObject toJson() const;
        static Info fromJson(const QJsonObject &o); // throws json::DecodingError
        friend bool operator==(const Info &, const Info &) = default;
    };

    struct Outcome {
        enum class Kind { delivered, retryLater, refused };
        Kind kind = Kind::retryLater;
        QString text; // delivered only
        static Outcome delivered(QString text) { return {Kind::delivered, std::move(text)}; }
        static Outcome retryLater() { return {Kind::retryLater, {}}; }
        static Outcome refused() { return {Kind::refused, {}}; }
    };

    using Completion = std::function<void(const Outcome &)>;
    using Sender = std::function<void(const QString &takePath, const Info &info, Completion completion)>;

    // A take is read only when it is a regular file of at most this size
    // (some hours of speech).
    static constexpr qint64 kTakeFileBytes = 512LL * 1024 * 1024;
    static constexpr double kFirstResendSeconds = 5;
    static constexpr double kAfterDeliverySeconds = 1;
    static constexpr double kMinimumSeconds = 3.0;
    static constexpr qint64 kMaxAgeSeconds = 604800;
    static const double kBackoff[7];

    // "<application support>/Vantorix/Unsent"
    static QString defaultFolder();
    // The date that stands for "no date": sorts before every real date.
    static QDateTime distantPast();
    static double secondsSinceReferenceDate(const QDateTime &t);
    static QDateTime dateFromReferenceSeconds(double seconds);

    // `settings` (read at each use) names the signed-in user
    // ("connected_user_email"), who owns the takes kept from now on and sees
    // only their own and unowned ones.
    UnsentRecordings(QString folder, std::function<UserDefaults &()> settings, Clock &clock, Scheduler &scheduler,
                     QObject *parent = nullptr);
    ~UnsentRecordings() override;

    QString folder() const { return m_folder; }

    Sender sender;

    // Keeps the take for the account that recorded it: `owner` when given
    // (an empty optional inside: recorded signed out), else the signed-in one.
    bool keep(const QString &takePath, const QString &reason, double recordedSeconds,
              const std::optional<Translation> &translation = std::nullopt,
              const std::optional<std::optional<QString>> &owner = std::nullopt);
    QStringList pendingTakes() const;
    void pruneExpired();
    void removeAll();
    void retryNow();
    void scheduleResend(double seconds);
    void sendNext();
    void handleOutcome(const Outcome &outcome, const QString &takePath, const Info &info);

    // The record of a kept take (the default record when it is missing or broken).
    Info readInfo(const QString &takePath) const;
    // When the take was kept: the file's creation date, else its record's time,
    // else its last change; distantPast() only when none can be read.
    QDateTime creationDate(const QString &takePath) const;

    // Takes whose record exists but cannot be read are moved here with it:
    // their owner is unknown, so they are never sent.
    QString asideFolder() const;
    void setAsideUnreadable();

    // The takes of another account wait in a private folder of their own
    // ("Accounts/<key>", the key a digest of the account's e-mail) while
    // someone else is signed in, out of reach of every re-send.
    QString accountFolder(const QString &email) const;
    struct AccountSort {
        int setAside = 0; // takes of other accounts moved into their folders
        int broughtBack = 0; // takes of the signed-in account moved back
    };
    // Sets aside the takes of every account but the signed-in one and brings
    // back that one's; nothing moves while nobody is signed in (a take recorded
    // signed out waits in the store for whoever signs in). Tells
    // takesSetAside() and schedules a re-send when takes came back.
    AccountSort sortByAccount();
    // Sorts at every change of the signed-in account (a sign-in, a switch) in
    // the settings the store reads; the observer goes with the store.
    void followSignIns();

    // State, for the status menu and tests.
    int attempt() const { return m_attempt; }
    bool isSending() const { return m_sending; }
    bool hasScheduledResend() const { return m_scheduled.has_value(); }

Q_SIGNALS:
    // A kept take's text arrived; its file and record are gone.
    void takeDelivered(const QString &text, const UnsentRecordings::Info &info);
    // Takes recorded under another account were set aside at a sign-in.
    void takesSetAside(int count);

protected:
    // The file system's creation (birth) date, when it records one.
    virtual std::optional<QDateTime> fileSystemCreationDate(const QString &path) const;

private:
    QStringList keptFiles() const;
    static QString recordPath(const QString &takePath);
    // The take and its record, both gone.
    static void removeTake(const QString &takePath);
    // The record; none when it is missing or cannot be read (`unreadable` tells which).
    std::optional<Info> readRecord(const QString &takePath, bool *unreadable = nullptr) const;
    bool hasUnreadableRecord(const QString &takePath) const;
    // Written whole or not at all; false when it could not be written.
    bool writeInfo(const QString &takePath, const Info &info) const;
    Scheduler &scheduler() const { return m_scheduler; }
    Clock &clock() const { return m_clock; }
    QString nextCandidate() const;
    // Moves a take and its record into `folder`: the take first when it
    // leaves the store's own folder, its record first when it comes back, so
    // that the store never holds a take without its owner.
    bool moveTake(const QString &takePath, const QString &folder, bool recordFirst) const;
    QStringList takesIn(const QString &folder) const;

    QString m_folder;
    std::function<UserDefaults &()> m_settings;
    Clock &m_clock;
    Scheduler &m_scheduler;
    int m_attempt = 0;
    bool m_sending = false;
    std::optional<Scheduler::TimerId> m_scheduled;
    // Takes refused since the last trigger (keep, manual retry): skipped by the
    // automatic re-sends so they do not hold up the takes behind them.
    QSet<QString> m_refused;
    UserDefaults *m_followed = nullptr;
    int m_followId = -1;
};
