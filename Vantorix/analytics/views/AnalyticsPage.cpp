#include "analytics/views/AnalyticsPage.h"

#include "foundation/OutsideText.h"

#include "foundation/FileLog.h"

#include "analytics/AnalyticsFormat.h"
#include "analytics/AnalyticsPageModel.h"
#include "analytics/TimeCardFormat.h"
#include "analytics/TypingSpeedTestModel.h"
#include "analytics/views/DayTimeline.h"
#include "analytics/views/TimeStatsView.h"
#include "analytics/views/TypingSpeedTestCard.h"
#include "analytics/views/WordsChart.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QHideEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel *analyticsLabel(const QString &text, int pointSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QFrame *analyticsCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(
        QStringLiteral("QFrame#analyticsCard { border: 1px solid palette(mid); border-radius: 10px; }"));
    card->setObjectName(QStringLiteral("analyticsCard"));
    return card;
}

// The bar colour of an application: one per normalised name.
QColor analyticsBarColor(const QString &key)
{
    static const QList<QColor> palette{QColor(36, 115, 242), QColor(242, 140, 40), QColor(52, 168, 83),
                                       QColor(171, 71, 188), QColor(234, 67, 53),  QColor(0, 150, 136),
                                       QColor(121, 85, 72),  QColor(255, 193, 7)};
    return palette.at(int(qHash(key) % uint(palette.size())));
}

} // namespace

AnalyticsPage::AnalyticsPage(AnalyticsPageModel &model, std::function<TypingSpeedTestModel *()> makeTypingTest,
                             QWidget *parent, AppIconMaker makeAppIcon, Actions actions)
    : QWidget(parent), m_model(model), m_makeTypingTest(std::move(makeTypingTest)),
      m_makeAppIcon(std::move(makeAppIcon)), m_actions(std::move(actions))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 22, 28, 28);
    column->setSpacing(14);

    if (m_actions.goHome) {
        auto *home = new QPushButton(QStringLiteral("\u2039 Home"), content);
        home->setObjectName(QStringLiteral("analytics-back-home"));
        home->setAccessibleName(QStringLiteral("Back to Home"));
        home->setFlat(true);
        home->setCursor(Qt::PointingHandCursor);
        connect(home, &QPushButton::clicked, this, [this] { m_actions.goHome(); });
        column->addWidget(home, 0, Qt::AlignLeft);
    }
    auto *header = new QHBoxLayout;
    header->addWidget(analyticsLabel(QStringLiteral("Analytics"), 20, true, content));
    header->addStretch();
    for (int days : {7, 30, 90}) {
        auto *button = new QPushButton(QStringLiteral("%1D").arg(days), content);
        button->setCheckable(true);
        button->setAccessibleDescription(QStringLiteral("Last %1 days").arg(days));
        connect(button, &QPushButton::clicked, this, [this, days] { m_model.setRange(days); });
        m_rangeButtons << button;
        header->addWidget(button);
    }
    auto *reload = new QPushButton(QStringLiteral("Refresh"), content);
    connect(reload, &QPushButton::clicked, this, [this] {
        m_model.loadAnalytics();
        m_model.loadTime();
    });
    header->addWidget(reload);
    column->addLayout(header);

    m_state = analyticsLabel(QString(), 12, false, content);
    column->addWidget(m_state);
    // Loading, the failure with "Try again", or nothing yet: one card.
    m_stateCard = analyticsCard(content);
    m_stateCard->setObjectName(QStringLiteral("analytics-state"));
    auto *stateColumn = new QVBoxLayout(m_stateCard);
    stateColumn->setContentsMargins(20, 20, 20, 20);
    stateColumn->setSpacing(6);
    m_stateTitle = analyticsLabel(QString(), 14, true, m_stateCard);
    m_stateTitle->setTextFormat(Qt::PlainText);
    m_stateMessage = analyticsLabel(QString(), 11, false, m_stateCard);
    m_stateMessage->setTextFormat(Qt::PlainText);
    m_tryAgain = new QPushButton(QStringLiteral("\u21BB Try again"), m_stateCard);
    m_tryAgain->setAccessibleName(QStringLiteral("Try again"));
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_model.loadAnalytics(); });
    stateColumn->addWidget(m_stateTitle);
    stateColumn->addWidget(m_stateMessage);
    stateColumn->addSpacing(8);
    stateColumn->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    column->addWidget(m_stateCard);

    m_content = new QWidget(content);
    auto *body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(14);
    auto *tiles = new QHBoxLayout;
    auto addTile = [&](const QString &title, QLabel *&value, QLabel *&helper) -> QVBoxLayout * {
        QFrame *tile = analyticsCard(m_content);
        auto *box = new QVBoxLayout(tile);
        QLabel *heading = analyticsLabel(title, 11, false, tile);
        box->addWidget(heading);
        if (title == QStringLiteral("Time saved"))
            m_savedTitle = heading;
        value = analyticsLabel(QString(), 20, true, tile);
        value->setAccessibleName(title);
        box->addWidget(value);
        helper = analyticsLabel(QString(), 10, false, tile);
        box->addWidget(helper);
        tiles->addWidget(tile);
        return box;
    };
    addTile(QStringLiteral("Words"), m_words, m_average);
    QVBoxLayout *savedBox = addTile(QStringLiteral("Time saved"), m_saved, m_typing);
    m_typingButton = new QPushButton(m_content);
    m_typingButton->setFlat(true);
    m_typingButton->setStyleSheet(QStringLiteral("color: rgb(36, 115, 242); font-weight: 600; text-align: left;"));
    connect(m_typingButton, &QPushButton::clicked, this, [this] { m_model.toggleTypingTest(); });
    savedBox->addWidget(m_typingButton, 0, Qt::AlignLeft);
    QLabel *allTimeHelper = nullptr;
    addTile(QStringLiteral("All time"), m_allTime, allTimeHelper);
    allTimeHelper->setText(QStringLiteral("words dictated"));
    body->addLayout(tiles);
    m_typingSlot = new QVBoxLayout;
    body->addLayout(m_typingSlot);

    QFrame *chartCard = analyticsCard(m_content);
    m_chartCard = chartCard;
    auto *chartBox = new QVBoxLayout(chartCard);
    auto *chartHeader = new QHBoxLayout;
    chartHeader->addWidget(analyticsLabel(QStringLiteral("Words a day"), 12, true, chartCard));
    chartHeader->addStretch();
    m_daySummary = analyticsLabel(QString(), 11, false, chartCard);
    m_daySummary->setWordWrap(false);
    chartHeader->addWidget(m_daySummary);
    chartBox->addLayout(chartHeader);
    m_chart = new WordsChart(chartCard);
    m_chart->setAxisLabel([this](const DailyProductivityPoint &p) {
        return m_model.locale().toString(m_model.dayOf(p), QStringLiteral("MMM d"));
    });
    m_chart->setSpokenDay([this](const DailyProductivityPoint &p) {
        return m_model.locale().toString(m_model.dayOf(p), QStringLiteral("dddd, MMMM d"));
    });
    m_chart->setLocale(m_model.locale());
    chartBox->addWidget(m_chart);
    connect(m_chart, &WordsChart::hovered, this, [this](int index) { m_model.setHoveredIndex(index); });
    connect(m_chart, &WordsChart::clicked, this, [this] { m_model.clickHoveredDay(); });
    body->addWidget(chartCard);

    QFrame *appsCard = analyticsCard(m_content);
    auto *appsOuter = new QVBoxLayout(appsCard);
    appsOuter->addWidget(analyticsLabel(QStringLiteral("Where you dictated"), 12, true, appsCard));
    m_appsBox = new QVBoxLayout;
    appsOuter->addLayout(m_appsBox);
    body->addWidget(appsCard);
    column->addWidget(m_content);

    m_timeCard = makeTimeCard();
    column->addWidget(m_timeCard);
    column->addStretch();

    connect(&m_model, &AnalyticsPageModel::changed, this, [this] { refresh(); });
    refresh();
}

QWidget *AnalyticsPage::makeTimeCard()
{
    QFrame *card = analyticsCard(this);
    auto *box = new QVBoxLayout(card);
    box->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(analyticsLabel(QStringLiteral("Time"), 14, true, card));
    m_timeSummary = analyticsLabel(QString(), 10, false, card);
    titles->addWidget(m_timeSummary);
    header->addLayout(titles, 1);
    const std::pair<AnalyticsPageModel::TimeMode, QString> modes[] = {
        {AnalyticsPageModel::TimeMode::Summary, QStringLiteral("Summary")},
        {AnalyticsPageModel::TimeMode::Stats, QStringLiteral("Stats")},
        {AnalyticsPageModel::TimeMode::Day, QStringLiteral("Day")}};
    for (const auto &[mode, title] : modes) {
        auto *button = new QPushButton(title, card);
        button->setCheckable(true);
        const AnalyticsPageModel::TimeMode m = mode;
        connect(button, &QPushButton::clicked, this, [this, m] { m_model.setTimeMode(m); });
        m_modeButtons << button;
        header->addWidget(button, 0, Qt::AlignTop);
    }
    // What is recorded and who sees it: the settings panel opens and closes.
    m_gear = new QPushButton(QStringLiteral("\u2699"), card);
    m_gear->setObjectName(QStringLiteral("time-settings-button"));
    m_gear->setFlat(true);
    m_gear->setCheckable(true);
    m_gear->setToolTip(QStringLiteral("What is recorded and who sees it"));
    m_gear->setAccessibleName(QStringLiteral("What is recorded and who sees it"));
    connect(m_gear, &QPushButton::clicked, this, [this](bool open) {
        m_showSettings = open;
        refresh();
    });
    header->addWidget(m_gear, 0, Qt::AlignTop);
    box->addLayout(header);
    m_requestsBox = new QVBoxLayout;
    box->addLayout(m_requestsBox);

    // Settings failed to load and none were loaded before.
    m_errorRow = new QWidget(card);
    {
        auto *row = new QHBoxLayout(m_errorRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_timeError = analyticsLabel(QString(), 10, false, m_errorRow);
        row->addWidget(m_timeError, 1);
        auto *retry = new QPushButton(QStringLiteral("Retry"), m_errorRow);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this] { m_model.loadTime(); });
        row->addWidget(retry);
    }
    box->addWidget(m_errorRow);

    m_offState = new QWidget(card);
    {
        auto *column = new QVBoxLayout(m_offState);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(analyticsLabel(
            QStringLiteral("Vantorix can record which app is in front and for how long, and the website's domain in a "
                           "browser. Window titles only if you turn them on. Never what you type or what is on "
                           "screen. Only you see it, unless you accept a workspace's request."),
            10, false, m_offState));
        auto *turnOn = new QPushButton(QStringLiteral("Turn on"), m_offState);
        connect(turnOn, &QPushButton::clicked, this, [this] { m_model.setRecording(true); });
        column->addWidget(turnOn, 0, Qt::AlignLeft);
    }
    box->addWidget(m_offState);

    m_summaryView = makeSummaryView(card);
    box->addWidget(m_summaryView);
    m_stats = new TimeStatsView(card);
    box->addWidget(m_stats);
    m_dayView = makeDayView(card);
    box->addWidget(m_dayView);

    m_settingsPanel = new QWidget(card);
    m_settingsPanel->setObjectName(QStringLiteral("time-settings"));
    auto *panel = new QVBoxLayout(m_settingsPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(12);
    box->addWidget(m_settingsPanel);
    QWidget *panelParent = m_settingsPanel;
    m_recording = new QCheckBox(QStringLiteral("Record which apps I use"), panelParent);
    // The switch follows the service's answer, not the click.
    connect(m_recording, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setRecording(on);
        refresh();
    });
    panel->addWidget(m_recording);
    m_titles = new QCheckBox(QStringLiteral("Include window titles (only you see them)"), panelParent);
    connect(m_titles, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setTitles(on);
        refresh();
    });
    panel->addWidget(m_titles);
    panel->addWidget(analyticsLabel(
        QStringLiteral("Kept 90 days in detail, then only minutes per app for a year. Paused while the screen is "
                       "locked or you are away. The AI also reads what you dictated that day to name your tasks."),
        10, false, panelParent));
    // The workspaces the user manages: their team's time is on the web dashboard.
    m_adminBox = new QVBoxLayout;
    panel->addLayout(m_adminBox);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_delete = new QPushButton(panelParent);
    m_delete->setFlat(true);
    m_delete->setStyleSheet(QStringLiteral("color: #d93025;"));
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.deleteTapped(); });
    row->addWidget(m_delete);
    panel->addLayout(row);
    return card;
}

QWidget *AnalyticsPage::makeSummaryView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_analysis = analyticsLabel(QString(), 11, false, view);
    column->addWidget(m_analysis);
    m_tip = analyticsLabel(QString(), 10, false, view);
    m_tip->setStyleSheet(QStringLiteral("color: rgb(60, 170, 230);"));
    column->addWidget(m_tip);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(20);
    m_mostTime = analyticsLabel(QString(), 10, false, view);
    m_mostTime->setTextFormat(Qt::PlainText);
    m_timeLost = analyticsLabel(QString(), 10, false, view);
    m_timeLost->setTextFormat(Qt::PlainText);
    columns->addWidget(m_mostTime, 1, Qt::AlignTop);
    columns->addWidget(m_timeLost, 1, Qt::AlignTop);
    column->addLayout(columns);
    return view;
}

QWidget *AnalyticsPage::makeDayView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *nav = new QHBoxLayout;
    nav->setSpacing(10);
    auto *previous = new QPushButton(QStringLiteral("\u2039"), view);
    previous->setFlat(true);
    previous->setAccessibleName(QStringLiteral("Previous day"));
    connect(previous, &QPushButton::clicked, this, [this] { m_model.shiftDay(-1); });
    nav->addWidget(previous);
    m_dayTitle = analyticsLabel(QString(), 11, true, view);
    m_dayTitle->setWordWrap(false);
    nav->addWidget(m_dayTitle);
    m_nextDay = new QPushButton(QStringLiteral("\u203A"), view);
    m_nextDay->setFlat(true);
    m_nextDay->setAccessibleName(QStringLiteral("Next day"));
    connect(m_nextDay, &QPushButton::clicked, this, [this] { m_model.shiftDay(1); });
    nav->addWidget(m_nextDay);
    nav->addStretch();
    m_dayActive = analyticsLabel(QString(), 10, true, view);
    m_dayActive->setWordWrap(false);
    nav->addWidget(m_dayActive);
    m_today = new QPushButton(QStringLiteral("Today"), view);
    m_today->setFlat(true);
    connect(m_today, &QPushButton::clicked, this, [this] { m_model.showToday(); });
    nav->addWidget(m_today);
    column->addLayout(nav);
    m_daySummaryText = analyticsLabel(QString(), 10, false, view);
    column->addWidget(m_daySummaryText);
    m_timeline = new DayTimeline(view);
    column->addWidget(m_timeline);
    m_dayPlaceholder = analyticsLabel(QString(), 10, false, view);
    column->addWidget(m_dayPlaceholder);
    return view;
}

void AnalyticsPage::refreshTimeCard()
{
    // The time card: the service's time per application (not for this computer's counters).
    m_timeCard->setVisible(!m_model.isLocal());
    if (m_model.isLocal())
        return;
    m_timeSummary->setText(m_model.timeSummary());
    using Mode = AnalyticsPageModel::TimeMode;
    const Mode modes[] = {Mode::Summary, Mode::Stats, Mode::Day};
    for (int i = 0; i < m_modeButtons.size(); ++i) {
        m_modeButtons.at(i)->setVisible(m_model.showsModePicker());
        m_modeButtons.at(i)->setChecked(m_model.timeMode() == modes[i]);
    }
    const bool settings = m_model.timeSettings().has_value();
    const bool error = m_model.timeError().has_value() && !settings;
    const bool off = !error && m_model.showsOffState();
    const bool views = !error && !off && settings;
    m_errorRow->setVisible(error || (m_model.timeError().has_value() && settings));
    m_timeError->setText(m_model.timeError().value_or(QString()));
    m_offState->setVisible(off);
    // The settings panel only while its gear is on.
    m_settingsPanel->setVisible(m_showSettings && settings);
    m_gear->setChecked(m_showSettings);
    m_summaryView->setVisible(views && m_model.timeMode() == Mode::Summary);
    m_stats->setVisible(views && m_model.timeMode() == Mode::Stats);
    m_dayView->setVisible(views && m_model.timeMode() == Mode::Day);

    m_analysis->setText(m_model.analysisText().value_or(m_model.analysisPlaceholder()));
    m_tip->setText(m_model.tip().value_or(QString()));
    m_tip->setVisible(m_model.tip().has_value());
    auto rowsText = [](const QString &title, const QList<AnalyticsPageModel::TimeRow> &rows, const QString &empty) {
        QString text = title.toUpper();
        if (rows.isEmpty())
            return text + QLatin1Char('\n') + empty;
        for (const AnalyticsPageModel::TimeRow &row : rows) {
            text += QLatin1Char('\n') + row.name + QStringLiteral("  ") + timecard::formatTimeDuration(row.seconds);
            if (!row.detail.isEmpty())
                text += QLatin1Char('\n') + row.detail;
        }
        return text;
    };
    m_mostTime->setText(rowsText(QStringLiteral("Most time"), m_model.mostTime(), QStringLiteral("No tasks yet")));
    m_timeLost->setText(rowsText(QStringLiteral("Time lost"), m_model.timeLost(), QStringLiteral("Nothing named yet")));
    m_stats->setRange(m_model.timeRange());

    m_dayTitle->setText(m_model.selectedDayText());
    m_nextDay->setEnabled(m_model.canStepForward());
    m_today->setVisible(!m_model.selectedDayIsToday());
    m_dayActive->setText(m_model.dayActiveText());
    const std::optional<TimeDayResponse> &day = m_model.timeDay();
    m_daySummaryText->setVisible(day && day->analysis);
    m_daySummaryText->setText(day && day->analysis ? day->analysis->summary : QString());
    const bool blocks = day && !day->blocks.isEmpty();
    m_timeline->setVisible(blocks);
    if (blocks)
        m_timeline->setBlocks(day->blocks);
    m_dayPlaceholder->setVisible(!blocks);
    m_dayPlaceholder->setText(m_model.dayPlaceholder());

    {
        const QSignalBlocker blockRecording(m_recording);
        const QSignalBlocker blockTitles(m_titles);
        const bool enabled = m_model.timeSettings() && m_model.timeSettings()->enabled;
        m_recording->setChecked(enabled);
        m_recording->setEnabled(settings);
        m_titles->setChecked(m_model.timeSettings() && m_model.timeSettings()->titles);
        m_titles->setEnabled(enabled);
    }
    m_delete->setText(m_model.deleteButtonText());
    rebuildRequests();
}

void AnalyticsPage::refreshTypingTest()
{
    m_typingButton->setText(m_model.typingTestButtonText());
    m_typingButton->setVisible(bool(m_makeTypingTest));
    if (m_model.showsTypingTest() && !m_typingCard && m_makeTypingTest) {
        m_typingCard = new TypingSpeedTestCard(m_makeTypingTest(), m_content);
        m_typingSlot->addWidget(m_typingCard);
    } else if (!m_model.showsTypingTest() && m_typingCard) {
        // Closing the card abandons the test: nothing of it is saved.
        m_typingCard->hide();
        m_typingCard->deleteLater();
        m_typingCard = nullptr;
    }
}

void AnalyticsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The tab opened (a window brought back from the taskbar keeps its test and day),
    // at its top.
    if (!event->spontaneous()) {
        m_scroll->verticalScrollBar()->setValue(0);
        m_model.shown();
    }
}

void AnalyticsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model.left();
}

void AnalyticsPage::refresh()
{
    const QLocale &locale = m_model.locale();
    const int days[] = {7, 30, 90};
    for (int i = 0; i < m_rangeButtons.size(); ++i)
        m_rangeButtons.at(i)->setChecked(days[i] == m_model.rangeDays());
    const std::optional<AnalyticsPageModel::StateCard> card = m_model.stateCard();
    m_stateCard->setVisible(card.has_value());
    m_state->setVisible(!card.has_value());
    m_state->setText(m_model.rangeDescription());
    if (card) {
        m_stateTitle->setText(card->title);
        m_stateMessage->setText(card->message);
        m_tryAgain->setVisible(card->tryAgain);
    }
    m_content->setVisible(m_model.hasAnyWords());
    m_words->setText(locale.toString(m_model.totalWords()));
    m_average->setText(analyticsformat::averageText(m_model.points(), locale));
    m_saved->setText(analyticsformat::formatTimeSaved(m_model.totalTimeSaved()));
    m_savedTitle->setToolTip(outsidetext::toolTip(m_model.timeSavedExplanation()));
    m_typing->setText(m_model.typingSpeedCaption() + QStringLiteral(" \u00B7"));
    m_allTime->setText(locale.toString(m_model.allTimeWords()));
    if (m_chart->points() != m_model.points())
        m_chart->setPoints(m_model.points());
    m_chart->setMarks(WordsChart::Marks{m_model.bestIndex(), m_model.markedIndex(), m_model.hoveredIndex(),
                                        m_model.highlightedIndex()});
    const QString dayText = m_model.displayedDayText();
    m_daySummary->setText(dayText.isEmpty() ? QString() : dayText + QStringLiteral("  ") + m_model.displayedSummary());
    rebuildApps();
    m_appsBox->parentWidget()->setVisible(!m_model.apps().isEmpty());
    refreshTypingTest();
    refreshTimeCard();
}

void AnalyticsPage::rebuildApps()
{
    while (QLayoutItem *item = m_appsBox->takeAt(0)) {
        // Later: the clicked button may be among them.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *parent = m_appsBox->parentWidget();
    const QList<AnalyticsPageModel::AppRow> rows = m_model.shownAppRows();
    QFont nameFont = parent->font();
    nameFont.setWeight(QFont::Medium);
    QStringList names;
    for (const AnalyticsPageModel::AppRow &row : rows)
        names << row.name;
    const int nameWidth = nameColumnWidth(names, nameFont);
    for (const AnalyticsPageModel::AppRow &row : rows) {
        auto *line = new QWidget(parent);
        // Read as one: the application, its words and its share.
        line->setAccessibleName(outsidetext::accessibleText(row.spokenText));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(12);
        if (m_makeAppIcon)
            // A row without a name ("Unknown app") gives the icon no name.
            if (QWidget *icon = m_makeAppIcon(row.clickable ? std::optional(row.name) : std::nullopt, line))
                h->addWidget(icon);
        // A long name is cut at its end within the column.
        auto *name = new QPushButton(QFontMetrics(nameFont).elidedText(row.name, Qt::ElideRight, nameWidth), line);
        name->setFont(nameFont);
        name->setFlat(true);
        name->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; }"));
        name->setFixedWidth(nameWidth + 8);
        name->setAccessibleName(outsidetext::accessibleText(row.spokenText));
        const bool opens = row.clickable && m_actions.openApp;
        name->setEnabled(opens);
        if (opens) {
            name->setToolTip(outsidetext::toolTip(QStringLiteral("See what you dictated in ") + row.name));
            name->setCursor(Qt::PointingHandCursor);
            const QString application = row.name;
            connect(name, &QPushButton::clicked, this, [this, application] {
                verboseLog(QStringLiteral("[AnalyticsPage] History of %1").arg(application));
                m_actions.openApp(application);
            });
        }
        h->addWidget(name);
        auto *bar = new QFrame(line);
        bar->setFixedHeight(5);
        bar->setMinimumWidth(5);
        bar->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 2px;")
                .arg((m_actions.barColor ? m_actions.barColor(row.name) : analyticsBarColor(row.colorKey)).name()));
        h->addWidget(bar, int(std::max(1.0, row.barFraction * 100)));
        h->addStretch(int(std::max(0.0, (1.0 - row.barFraction) * 100)));
        h->addWidget(analyticsLabel(row.valueText, 10, false, line));
        m_appsBox->addWidget(line);
    }
    const QString toggle = m_model.showAllText();
    if (!toggle.isEmpty()) {
        auto *button = new QPushButton(toggle, parent);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, [this] { m_model.toggleShowAllApps(); });
        m_appsBox->addWidget(button);
    }
}

int AnalyticsPage::nameColumnWidth(const QStringList &names, const QFont &font)
{
    const QFontMetrics metrics(font);
    int widest = 56;
    for (const QString &name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name) + 2);
    return std::min(widest, 170);
}

void AnalyticsPage::rebuildRequests()
{
    while (QLayoutItem *item = m_requestsBox->takeAt(0)) {
        // Later: the clicked button may be among them.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!m_model.timeSettings())
        return;
    QWidget *parent = m_requestsBox->parentWidget();
    const TimeSettingsResponse &settings = *m_model.timeSettings();
    for (const TimeSettingsResponse::Workspace &request : settings.requests) {
        auto *line = new QWidget(parent);
        auto *h = new QHBoxLayout(line);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *title = analyticsLabel(request.name.value_or(QStringLiteral("Your workspace"))
                                         + QStringLiteral(" asks to see your time per app"),
                                     11, true, line);
        title->setTextFormat(Qt::PlainText);
        texts->addWidget(title);
        texts->addWidget(analyticsLabel(
            QStringLiteral("Its owners and admins would see which apps and sites you used, when and for how long, and "
                           "the AI's analysis of your tasks. Not window titles, not what you type. You can stop "
                           "sharing any time."),
            9, false, line));
        h->addLayout(texts, 1);
        auto *later = new QPushButton(QStringLiteral("Not now"), line);
        auto *accept = new QPushButton(QStringLiteral("Accept"), line);
        later->setEnabled(!m_model.isSaving());
        accept->setEnabled(!m_model.isSaving());
        const QString id = request.company_id;
        connect(later, &QPushButton::clicked, this, [this, id] { m_model.declineRequest(id); });
        connect(accept, &QPushButton::clicked, this, [this, id] { m_model.acceptRequest(id); });
        h->addWidget(later);
        h->addWidget(accept);
        m_requestsBox->addWidget(line);
    }
    for (const TimeSettingsResponse::Workspace &shared : settings.shared_with) {
        auto *line = new QWidget(parent);
        auto *h = new QHBoxLayout(line);
        h->addWidget(
            analyticsLabel(QStringLiteral("Shared with ") + shared.name.value_or(QStringLiteral("a workspace")), 11,
                           false, line),
            1);
        auto *stop = new QPushButton(QStringLiteral("Stop sharing"), line);
        stop->setFlat(true);
        const QString id = shared.company_id;
        connect(stop, &QPushButton::clicked, this, [this, id] { m_model.stopSharing(id); });
        h->addWidget(stop);
        m_requestsBox->addWidget(line);
    }
    rebuildAdminRows(settings);
}

void AnalyticsPage::rebuildAdminRows(const TimeSettingsResponse &settings)
{
    while (QLayoutItem *item = m_adminBox->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const TimeSettingsResponse::AdminWorkspace &managed : settings.admin_of) {
        auto *line = new QWidget(m_settingsPanel);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *text = analyticsLabel(QStringLiteral("You manage ") + managed.name.value_or(QStringLiteral("a workspace"))
                                        + QStringLiteral(": see your team's time on the web dashboard."),
                                    10, false, line);
        text->setTextFormat(Qt::PlainText);
        h->addWidget(text, 1);
        auto *open = new QPushButton(QStringLiteral("Open"), line);
        open->setFlat(true);
        open->setEnabled(bool(m_actions.openTeamDashboard));
        connect(open, &QPushButton::clicked, this, [this] {
            if (m_actions.openTeamDashboard)
                m_actions.openTeamDashboard();
        });
        h->addWidget(open);
        m_adminBox->addWidget(line);
    }
}

#include "moc_AnalyticsPage.cpp"
