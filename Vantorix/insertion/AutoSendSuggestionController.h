#pragma once
// Offers Auto Enter where the user keeps sending dictated text with their own
// Return: after each confirmed dictation paste without an automatic Return it
// watches the next 2 s for a plain Return typed into the same field; three
// such sends for one application (or site) within a minute make the offer.
// Cards are shown by whoever connects to the signals (the notification
// cards); their buttons call turnOnAutoEnter() and undoTurnOn().

#include "insertion/AutoSendSuggestionTracker.h"
#include "insertion/PasteTarget.h"

#include "foundation/AutoEnterDecision.h"

#include "platform/desktop/InputEventMonitor.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

class AppSettings;
class Clock;
class DictationPasteController;
class FrontmostApplication;
class Scheduler;
class UserDefaults;

class AutoSendSuggestionController : public QObject {
    Q_OBJECT
public:
    struct Services {
        DictationPasteController &controller;
        FrontmostApplication &applications;
        InputEventMonitor &monitor;
        AppSettings &settings;
        UserDefaults &defaults;
        Clock &clock;
        Scheduler &scheduler;
    };

    // What Turn on changed, for its Undo.
    struct Snapshot {
        bool wasEnabled = false;
        bool wasListed = false;
        QStringList appsAfter;
        QStringList sitesAfter;
        std::optional<QString> limitKey;
        std::optional<AutoEnterWordLimit> previousLimit;
        std::optional<QString> site;
        std::optional<QString> appName;
    };

    explicit AutoSendSuggestionController(Services services, QObject *parent = nullptr);
    ~AutoSendSuggestionController() override;

    void watchAfterPaste(const PasteTarget &target);
    void stopWatching();
    bool isWatching() const { return m_tracker.pending.has_value(); }
    const AutoSendSuggestionTracker &tracker() const { return m_tracker; }

    // iconName: the application's icon (its desktop id), for the cards.
    void turnOnAutoEnter(const std::optional<QString> &site, const QString &appName, const QString &displayName,
                         const QString &iconName = QString());
    void undoTurnOn(const Snapshot &snapshot);

Q_SIGNALS:
    // The offer card: message "Auto Enter in <name>?", button "Turn on".
    void offerRequested(const QString &message, const std::optional<QString> &site, const QString &appName,
                        const QString &displayName, const QString &iconName);
    // The confirmation card (6 s) with the word-limit controls for limitKey and an Undo.
    void autoEnterTurnedOn(const QString &message, const QString &displayName,
                           const AutoSendSuggestionController::Snapshot &snapshot, const QString &iconName);
    // "Preference restored" (5 s).
    void preferenceRestored(const QString &message);

private:
    QCoro::Task<void> arm(PasteTarget target);
    QCoro::Task<void> checkFocus(PasteTarget target, quint64 generation);
    void handle(const InputEvent &event, const PasteTarget &target, const QString &appID, const QString &appName,
                const std::optional<QString> &host, const QString &displayName, const QString &iconName);
    double uptime() const;

    Services m_s;
    AutoSendSuggestionTracker m_tracker;
    QSet<QString> m_offered;
    quint64 m_expiry = 0;
    quint64 m_focusTimer = 0;
    quint64 m_generation = 0;
    bool m_monitoring = false;
};
