#pragma once
// The Home page: the greeting, the reload token its cards share, and the four
// most recent dictations (placeholders before the first answer, "Say your
// first sentence" when a first load found or brought nothing; a failed
// refresh keeps the rows shown). Made at each showing.

#include "home/PageActions.h"
#include "home/TranscriptionHistoryItem.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

class Clock;
class HomeClient;

class HomePageModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecentLimit = 4;
    enum class Recent { Placeholder, Empty, Rows };

    struct Services {
        HomeClient &client;
        Clock &clock;
        HomePageActions actions;
        // The shell's own refresh, after the page's cards reload.
        std::function<void()> refresh;
    };

    HomePageModel(Services services, std::optional<QString> userEmail, QObject *parent = nullptr);

    // "Ann" for "ann.lee@example.com"; none for no usable name.
    static std::optional<QString> firstName(const std::optional<QString> &email);
    // "Hi, Ann" or "Welcome back".
    static QString greeting(const std::optional<QString> &email);
    QString greeting() const { return greeting(m_email); }
    // The widths of the three placeholder bars.
    static QList<int> placeholderWidths() { return {320, 240, 280}; }

    int reloadToken() const { return m_token; }
    const QList<TranscriptionHistoryItem> &recent() const { return m_recent; }
    bool recentLoaded() const { return m_loaded; }
    Recent recentState() const;

    // The first showing's load.
    void loadRecent();
    // Refresh: the token moves (the cards reload), the recent list reloads,
    // then the shell refreshes.
    void refresh();

    void copy(const TranscriptionHistoryItem &item);
    void paste(const TranscriptionHistoryItem &item);

Q_SIGNALS:
    void changed();
    void reloadTokenChanged(int token);

private:
    QCoro::Task<void> runLoad(quint64 generation);

    Services m_s;
    std::optional<QString> m_email;
    int m_token = 0;
    QList<TranscriptionHistoryItem> m_recent;
    bool m_loaded = false;
    quint64 m_generation = 0;
};
