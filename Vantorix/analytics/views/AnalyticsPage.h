#pragma once
// The analytics page of the desktop window: it paints AnalyticsPageModel
// (the range's words and time saved, the chart, the applications, the time
// card with its switches, sharing requests and deletion) and hands every
// action to it. Each time the page comes on screen the model loads again.

#include <QColor>
#include <QWidget>
#include <functional>

class AnalyticsPageModel;
class DayTimeline;
class TimeStatsView;
class TypingSpeedTestModel;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class WordsChart;
struct TimeSettingsResponse;

class AnalyticsPage : public QWidget {
    Q_OBJECT
public:
    // The 20-point icon of an application's name at the start of its row (unset: none).
    using AppIconMaker = std::function<QWidget *(const std::optional<QString> &name, QWidget *parent)>;
    // Where the page leads: the History page filtered to a clicked
    // application, and back to Home (unset: no such control).
    struct Actions {
        std::function<void(const QString &application)> openApp;
        std::function<void()> goHome;
        // The web dashboard's page of the workspaces' time (unset: "Open" is off).
        std::function<void()> openTeamDashboard;
        // An application's bar colour (unset: one of a few by its name).
        std::function<QColor(const QString &application)> barColor;
    };
    // `makeTypingTest` makes a new test each time the card opens.
    explicit AnalyticsPage(AnalyticsPageModel &model, std::function<TypingSpeedTestModel *()> makeTypingTest = {},
                           QWidget *parent = nullptr, AppIconMaker makeAppIcon = {}, Actions actions = {});
    // The name column's width for these names (the widest, 56 to 170).
    static int nameColumnWidth(const QStringList &names, const QFont &font);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildApps();
    void rebuildRequests();
    void rebuildAdminRows(const TimeSettingsResponse &settings);
    QWidget *makeTimeCard();
    QWidget *makeSummaryView(QWidget *parent);
    QWidget *makeDayView(QWidget *parent);
    void refreshTimeCard();
    void refreshTypingTest();

    AnalyticsPageModel &m_model;
    std::function<TypingSpeedTestModel *()> m_makeTypingTest;
    AppIconMaker m_makeAppIcon;
    Actions m_actions;
    QLabel *m_savedTitle = nullptr;
    QPushButton *m_typingButton = nullptr;
    QVBoxLayout *m_typingSlot = nullptr;
    QWidget *m_typingCard = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_chartCard = nullptr;
    QList<QPushButton *> m_modeButtons;
    QWidget *m_offState = nullptr;
    QWidget *m_errorRow = nullptr;
    QWidget *m_summaryView = nullptr;
    QLabel *m_analysis = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_mostTime = nullptr;
    QLabel *m_timeLost = nullptr;
    TimeStatsView *m_stats = nullptr;
    QWidget *m_dayView = nullptr;
    QPushButton *m_nextDay = nullptr;
    QPushButton *m_today = nullptr;
    QLabel *m_dayTitle = nullptr;
    QLabel *m_dayActive = nullptr;
    QLabel *m_daySummaryText = nullptr;
    QLabel *m_dayPlaceholder = nullptr;
    DayTimeline *m_timeline = nullptr;
    QList<QPushButton *> m_rangeButtons;
    QLabel *m_words = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_saved = nullptr;
    QLabel *m_typing = nullptr;
    QLabel *m_allTime = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_gear = nullptr;
    bool m_showSettings = false;
    QWidget *m_settingsPanel = nullptr;
    QVBoxLayout *m_adminBox = nullptr;
    QLabel *m_state = nullptr;
    QFrame *m_stateCard = nullptr;
    QLabel *m_stateTitle = nullptr;
    QLabel *m_stateMessage = nullptr;
    QPushButton *m_tryAgain = nullptr;
    QLabel *m_daySummary = nullptr;
    WordsChart *m_chart = nullptr;
    QVBoxLayout *m_appsBox = nullptr;
    QWidget *m_timeCard = nullptr;
    QLabel *m_timeSummary = nullptr;
    QLabel *m_timeError = nullptr;
    QCheckBox *m_recording = nullptr;
    QCheckBox *m_titles = nullptr;
    QVBoxLayout *m_requestsBox = nullptr;
    QPushButton *m_delete = nullptr;
};
