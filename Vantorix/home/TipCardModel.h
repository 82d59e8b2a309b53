#pragma once
// The Home page's weekly tip: one tip of the user's coach at a time, its
// one-click action (add the shortcut, copy the prompt), "Next" through the
// tips, and what shows when there is no tip. A failed load keeps the tip shown.

#include "api/AnalyticsRecords.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class HomeClient;

class TipCardModel : public QObject {
    Q_OBJECT
public:
    enum class Action { None, AddShortcut, CopyPrompt };
    struct EmptyState {
        QString title;
        QString subtitle;
        QString button; // empty: none
        bool operator==(const EmptyState &) const = default;
    };
    struct Services {
        HomeClient &client;
        // Saves a text shortcut (none: shortcut tips offer no action).
        std::function<void(const QString &trigger, const QString &expansion)> addShortcut;
        std::function<void(const QString &text)> copy;
    };

    explicit TipCardModel(Services services, QObject *parent = nullptr);

    void load();
    QCoro::Task<void> loadNow();

    const std::optional<CoachResponse> &coach() const { return m_coach; }
    int index() const { return m_index; }
    bool hasLoaded() const { return m_loaded; }
    std::optional<CoachTip> currentTip() const;
    bool hasNext() const { return m_coach && m_coach->tips.size() >= 2; }
    void next();

    Action action() const;
    // "Add shortcut"/"Added", "Copy prompt"/"Copied"; empty for no action.
    QString actionTitle() const;
    bool actionEnabled() const;
    void performAction();
    bool isDone(const CoachTip &tip) const { return m_done.contains(tip); }

    // The body: "Say “trigger” to write “expansion”" or the detail's first sentence.
    QString body() const;
    static QString firstSentence(const QString &detail);
    EmptyState emptyState() const;

Q_SIGNALS:
    void changed();

private:
    Services m_s;
    std::optional<CoachResponse> m_coach;
    int m_index = 0;
    bool m_loaded = false;
    QSet<CoachTip> m_done;
    quint64 m_generation = 0;
};
