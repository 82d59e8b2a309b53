#pragma once
// The analytics page of the desktop window: it paints AnalyticsPageModel
// (the range's words and time saved, the chart, the applications, the time
// card with its switches, sharing requests and deletion) and hands every
// action to it. Each time the page comes on screen the model loads again.

#include <QWidget>

class AnalyticsPageModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WordsChart;

class AnalyticsPage : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsPage(AnalyticsPageModel &model, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildApps();
    void rebuildRequests();
    QWidget *makeTimeCard();

    AnalyticsPageModel &m_model;
    QList<QPushButton *> m_rangeButtons;
    QLabel *m_words = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_saved = nullptr;
    QLabel *m_typing = nullptr;
    QLabel *m_allTime = nullptr;
    QLabel *m_state = nullptr;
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
