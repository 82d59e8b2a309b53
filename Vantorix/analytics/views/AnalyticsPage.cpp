#include "analytics/views/AnalyticsPage.h"

#include "analytics/AnalyticsFormat.h"
#include "analytics/AnalyticsPageModel.h"
#include "analytics/views/WordsChart.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QLabel *analyticsLabel(const QString &text, int pointSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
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

AnalyticsPage::AnalyticsPage(AnalyticsPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 22, 28, 28);
    column->setSpacing(14);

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

    auto *tiles = new QHBoxLayout;
    auto addTile = [&](const QString &title, QLabel *&value, QLabel *&helper) {
        QFrame *tile = analyticsCard(content);
        auto *box = new QVBoxLayout(tile);
        box->addWidget(analyticsLabel(title, 11, false, tile));
        value = analyticsLabel(QString(), 20, true, tile);
        value->setAccessibleName(title);
        box->addWidget(value);
        helper = analyticsLabel(QString(), 10, false, tile);
        box->addWidget(helper);
        tiles->addWidget(tile);
    };
    addTile(QStringLiteral("Words"), m_words, m_average);
    addTile(QStringLiteral("Time saved"), m_saved, m_typing);
    QLabel *allTimeHelper = nullptr;
    addTile(QStringLiteral("All time"), m_allTime, allTimeHelper);
    allTimeHelper->setText(QStringLiteral("words dictated"));
    column->addLayout(tiles);

    QFrame *chartCard = analyticsCard(content);
    auto *chartBox = new QVBoxLayout(chartCard);
    auto *chartHeader = new QHBoxLayout;
    chartHeader->addWidget(analyticsLabel(QStringLiteral("Words a day"), 12, true, chartCard));
    chartHeader->addStretch();
    m_daySummary = analyticsLabel(QString(), 11, false, chartCard);
    m_daySummary->setWordWrap(false);
    chartHeader->addWidget(m_daySummary);
    chartBox->addLayout(chartHeader);
    m_chart = new WordsChart(chartCard);
    chartBox->addWidget(m_chart);
    connect(m_chart, &WordsChart::hoveredDayChanged, this, [this] { refresh(); });
    column->addWidget(chartCard);

    QFrame *appsCard = analyticsCard(content);
    auto *appsOuter = new QVBoxLayout(appsCard);
    appsOuter->addWidget(analyticsLabel(QStringLiteral("Apps"), 12, true, appsCard));
    m_appsBox = new QVBoxLayout;
    appsOuter->addLayout(m_appsBox);
    column->addWidget(appsCard);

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
    box->addWidget(analyticsLabel(QStringLiteral("Time per app"), 12, true, card));
    m_timeSummary = analyticsLabel(QString(), 12, false, card);
    box->addWidget(m_timeSummary);
    m_requestsBox = new QVBoxLayout;
    box->addLayout(m_requestsBox);
    m_recording = new QCheckBox(QStringLiteral("Record which apps I use"), card);
    // The switch follows the service's answer, not the click.
    connect(m_recording, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setRecording(on);
        refresh();
    });
    box->addWidget(m_recording);
    m_titles = new QCheckBox(QStringLiteral("Include window titles (only you see them)"), card);
    connect(m_titles, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setTitles(on);
        refresh();
    });
    box->addWidget(m_titles);
    box->addWidget(analyticsLabel(
        QStringLiteral("Kept 90 days in detail, then only minutes per app for a year. Paused while the screen is "
                       "locked or you are away. The AI also reads what you dictated that day to name your tasks."),
        10, false, card));
    m_timeError = analyticsLabel(QString(), 11, false, card);
    m_timeError->setStyleSheet(QStringLiteral("color: #d93025;"));
    box->addWidget(m_timeError);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_delete = new QPushButton(card);
    m_delete->setFlat(true);
    m_delete->setStyleSheet(QStringLiteral("color: #d93025;"));
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.deleteTapped(); });
    row->addWidget(m_delete);
    box->addLayout(row);
    return card;
}

void AnalyticsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.shown();
}

void AnalyticsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model.left();
}

void AnalyticsPage::refresh()
{
    const QLocale &locale = m_model.locale();
    const int days[] = {7, 30, 90};
    for (int i = 0; i < m_rangeButtons.size(); ++i)
        m_rangeButtons.at(i)->setChecked(days[i] == m_model.rangeDays());
    if (m_model.isLoading() && m_model.points().isEmpty())
        m_state->setText(QStringLiteral("Loading analytics — Fetching your daily words and time saved."));
    else if (m_model.loadError() && !m_model.hasAnyWords())
        m_state->setText(*m_model.loadError());
    else if (!m_model.hasAnyWords())
        m_state->setText(
            QStringLiteral("No activity yet — Start dictating and your daily words and time saved will appear here."));
    else
        m_state->setText(m_model.rangeDescription());
    m_words->setText(locale.toString(m_model.totalWords()));
    m_average->setText(locale.toString(m_model.averageWordsPerDay()) + QStringLiteral(" a day"));
    m_saved->setText(analyticsformat::formatTimeSaved(m_model.totalTimeSaved()));
    m_typing->setText(m_model.typingSpeedCaption());
    m_allTime->setText(locale.toString(m_model.allTimeWords()));
    m_chart->setVisible(m_model.hasAnyWords());
    if (m_chart->points() != m_model.points())
        m_chart->setPoints(m_model.points());
    const int hovered = m_chart->hoveredDay();
    const QList<DailyProductivityPoint> &points = m_model.points();
    std::optional<DailyProductivityPoint> shown;
    if (hovered >= 0 && hovered < points.size())
        shown = points.at(hovered);
    else if (m_model.hasAnyWords())
        shown = *std::max_element(points.begin(), points.end(),
                                  [](const auto &a, const auto &b) { return a.words < b.words; });
    m_daySummary->setText(shown ? locale.toString(shown->date.date(), QStringLiteral("ddd, MMM d"))
                                  + QStringLiteral("  ") + analyticsformat::pointSummary(*shown, locale)
                                : QString());
    rebuildApps();
    // The time card: the service's time per application (not for this computer's counters).
    m_timeCard->setVisible(!m_model.isLocal());
    m_timeSummary->setText(m_model.timeSummary());
    {
        const QSignalBlocker blockRecording(m_recording);
        const QSignalBlocker blockTitles(m_titles);
        const bool enabled = m_model.timeSettings() && m_model.timeSettings()->enabled;
        m_recording->setChecked(enabled);
        m_recording->setEnabled(m_model.timeSettings().has_value());
        m_titles->setChecked(m_model.timeSettings() && m_model.timeSettings()->titles);
        m_titles->setEnabled(enabled);
    }
    m_timeError->setText(m_model.timeError().value_or(QString()));
    m_timeError->setVisible(m_model.timeError().has_value());
    m_delete->setText(m_model.deleteButtonText());
    rebuildRequests();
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
    for (const AnalyticsPageModel::AppRow &row : m_model.shownAppRows()) {
        auto *line = new QWidget(parent);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 2, 0, 2);
        auto *name = new QPushButton(row.name, line);
        name->setFlat(true);
        name->setEnabled(row.clickable);
        name->setMinimumWidth(120);
        h->addWidget(name);
        auto *bar = new QFrame(line);
        bar->setFixedHeight(5);
        bar->setMinimumWidth(5);
        bar->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 2px;").arg(analyticsBarColor(row.colorKey).name()));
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
        h->addWidget(analyticsLabel(request.name.value_or(QStringLiteral("Your workspace"))
                                        + QStringLiteral(" asks to see your time per app"),
                                    11, true, line),
                     1);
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
}

#include "moc_AnalyticsPage.cpp"
