#pragma once
// The coach card: what the service's coach made of the user's recent
// dictations (tips, the period's numbers, where the words went), with new
// tips on request, the coach switched off and on, prompts copied and
// shortcuts added. While the coach is reading (no tips yet) a successful load
// asks again every 6 s, at most 10 times, until the card goes.

#include "api/AnalyticsRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <exception>
#include <functional>
#include <optional>

class HomeClient;
class Scheduler;

class CoachCardModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollAttempts = 10;
    static constexpr qint64 kPollDelayMs = 6000;
    static constexpr int kAppRows = 5;

    // NotRead: a coach on that has never read the dictations and is not
    // reading them, once the asks of the poll are over.
    enum class Content { Nothing, Loading, Reading, NotEnough, NotRead, Tips, Off, Error };
    struct TipStyle {
        QString symbol;
        QString colour; // "accentBlue", "orange", "purple", "skyCyan"
        bool operator==(const TipStyle &) const = default;
    };
    struct Services {
        HomeClient &client;
        Scheduler &scheduler;
        std::function<void(const QString &text)> copy;
        // Saves a shortcut (none: shortcut tips show no button).
        std::function<void(const QString &trigger, const QString &expansion)> addShortcut;
    };

    explicit CoachCardModel(Services services, QObject *parent = nullptr);
    ~CoachCardModel() override;

    // Shown and "Retry".
    void load();
    // The card went: the poll stops.
    void stopPolling();
    void rebuild();
    void setEnabled(bool enabled);
    void copyPrompt(const QString &prompt);
    void addShortcut(const QString &trigger, const QString &expansion);

    const std::optional<CoachResponse> &coach() const { return m_coach; }
    bool isLoading() const { return m_loading; }
    bool isRebuilding() const { return m_rebuilding; }
    std::optional<QString> loadError() const { return m_error; }
    bool isPolling() const { return m_pollActive; }
    int pollAttempts() const { return m_attempts; }
    bool isAdded(const QString &trigger) const { return m_added.contains(trigger); }
    std::optional<QString> copiedPrompt() const { return m_copied; }
    bool canAddShortcuts() const { return bool(m_s.addShortcut); }

    Content content() const;
    QString statusMessage() const;
    QString subtitle() const;
    bool showsHeaderControls() const { return m_coach && m_coach->enabled; }
    QList<CoachAppStat> appRows() const;
    qint64 appScale() const;

    static QString errorMessage(const std::exception_ptr &error);
    static TipStyle tipStyle(const QString &kind);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runRebuild();
    QCoro::Task<void> runSwitch(bool enabled);
    void schedulePollIfNeeded();
    void pollOnce(quint64 generation);
    QCoro::Task<void> runPoll(quint64 generation);

    Services m_s;
    std::optional<CoachResponse> m_coach;
    bool m_loading = false;
    bool m_rebuilding = false;
    std::optional<QString> m_error;
    QSet<QString> m_added;
    std::optional<QString> m_copied;
    quint64 m_pollGeneration = 0;
    quint64 m_pollTimer = 0;
    bool m_pollActive = false;
    int m_attempts = 0;
};
