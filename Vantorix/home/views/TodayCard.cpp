#include "home/views/TodayCard.h"

#include "foundation/OutsideText.h"

#include "home/TodayCardModel.h"
#include "home/core/AccentColors.h"

#include "analytics/AnalyticsFormat.h"
#include "settings/components/views/DayBarsAccessible.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QLabel *todayLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent, bool secondary)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    l->setFont(f);
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

constexpr double kColumnGap = 10;
constexpr double kLabelRoom = 20;

} // namespace

TodayCard::TodayCard(TodayCardModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    DayBarsAccessible::installFactory();
    setMouseTracking(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 12);
    column->setSpacing(0);
    column->addWidget(todayLabel(QStringLiteral("TODAY"), 11, QFont::DemiBold, this, true));
    column->addSpacing(8);
    auto *savedRow = new QHBoxLayout;
    savedRow->setSpacing(8);
    m_saved = todayLabel(QString(), 34, QFont::Bold, this, false);
    savedRow->addWidget(m_saved, 0, Qt::AlignBaseline);
    savedRow->addWidget(todayLabel(QStringLiteral("saved"), 15, QFont::Normal, this, true), 0, Qt::AlignBaseline);
    savedRow->addStretch();
    column->addLayout(savedRow);
    column->addSpacing(6);
    m_summary = todayLabel(QString(), 12.5, QFont::Normal, this, true);
    column->addWidget(m_summary);
    column->addSpacing(16);
    m_bars = new QWidget(this);
    m_bars->setFixedHeight(int(TodayCardModel::kBarHeight + kLabelRoom));
    m_bars->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_bars);
    column->addSpacing(14);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addSpacing(10);
    auto *footer = new QHBoxLayout;
    m_week = todayLabel(QString(), 12.5, QFont::Normal, this, true);
    m_week->setTextFormat(Qt::RichText);
    footer->addWidget(m_week);
    footer->addStretch();
    m_link = new QPushButton(QStringLiteral("Analytics \u203A"), this);
    m_link->setFlat(true);
    m_link->setAccessibleName(QStringLiteral("Analytics"));
    m_link->setCursor(Qt::PointingHandCursor);
    QPalette p = m_link->palette();
    p.setColor(QPalette::ButtonText, palette::adaptiveBlue());
    m_link->setPalette(p);
    connect(m_link, &QPushButton::clicked, this, [this] { m_model.openAnalytics(); });
    footer->addWidget(m_link);
    column->addLayout(footer);
    column->addStretch();

    connect(&m_model, &TodayCardModel::changed, this, &TodayCard::refresh);
    refresh();
}

void TodayCard::refresh()
{
    m_saved->setText(m_model.hasLoaded() ? analyticsformat::formatTimeSaved(m_model.todaySaved())
                                         : QStringLiteral("\u2014"));
    m_summary->setText(m_model.hasLoaded() || m_model.loadFailed() ? m_model.summaryLine() : QString());
    m_week->setText(QStringLiteral("This week <b>%1</b> saved")
                        .arg(analyticsformat::formatTimeSaved(m_model.weekSaved()).toHtmlEscaped()));
    update();
    DayBarsAccessible::barsChanged(this);
}

int TodayCard::accessibleBarCount() const
{
    return int(m_model.days().size());
}

QRect TodayCard::accessibleBarRect(int index) const
{
    // The whole column of the day, its label included: what a click opens.
    const QList<QRectF> rects = barRects();
    if (index < 0 || index >= rects.size())
        return {};
    const QRectF area = barsArea();
    const QRectF bar = rects.at(index);
    return QRectF(bar.left(), area.top(), bar.width(), area.height()).toAlignedRect();
}

QString TodayCard::accessibleBarName(int index) const
{
    return index >= 0 && index < m_model.days().size() ? m_model.barSpokenDay(m_model.days().at(index)) : QString();
}

QString TodayCard::accessibleBarValue(int index) const
{
    return index >= 0 && index < m_model.days().size() ? m_model.barValue(m_model.days().at(index)) : QString();
}

QString TodayCard::accessibleBarHint(int) const
{
    return TodayCardModel::barHint();
}

void TodayCard::pressAccessibleBar(int index)
{
    if (index >= 0 && index < m_model.days().size())
        m_model.openDay(m_model.days().at(index));
}

QRectF TodayCard::barsArea() const
{
    return QRectF(m_bars->geometry());
}

QList<QRectF> TodayCard::barRects() const
{
    QList<QRectF> rects;
    const QList<DailyProductivityPoint> &days = m_model.days();
    if (days.isEmpty())
        return rects;
    const QRectF area = barsArea();
    const double columnWidth = (area.width() - kColumnGap * (days.size() - 1)) / days.size();
    const double barWidth = std::min(30.0, columnWidth);
    for (int i = 0; i < days.size(); ++i) {
        const double x = area.left() + i * (columnWidth + kColumnGap) + (columnWidth - barWidth) / 2;
        const double h = m_model.barHeight(days.at(i));
        rects << QRectF(x, area.top() + TodayCardModel::kBarHeight - h, barWidth, h);
    }
    return rects;
}

int TodayCard::columnAt(const QPointF &pos) const
{
    const QList<DailyProductivityPoint> &days = m_model.days();
    const QRectF area = barsArea();
    if (days.isEmpty() || !area.contains(pos))
        return -1;
    const double columnWidth = (area.width() - kColumnGap * (days.size() - 1)) / days.size();
    const int i = int((pos.x() - area.left()) / (columnWidth + kColumnGap));
    return i >= 0 && i < days.size() ? i : -1;
}

void TodayCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.025);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.08);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(card, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(card);

    const QList<DailyProductivityPoint> &days = m_model.days();
    const QList<QRectF> rects = barRects();
    QFont dayFont = font();
    dayFont.setPointSizeF(11 * 0.75);
    for (int i = 0; i < rects.size(); ++i) {
        const DailyProductivityPoint &point = days.at(i);
        const bool today = i == days.size() - 1;
        const bool hovered = m_model.hoveredDay() == point.date.date();
        QColor c = palette::adaptiveBlue();
        if (!(today || hovered))
            c.setAlphaF(0.24);
        if (today && hovered)
            c.setAlphaF(0.85);
        QPainterPath bar;
        bar.addRoundedRect(rects.at(i), 4, 4);
        p.fillPath(bar, c);
        QFont f = dayFont;
        f.setWeight(today ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(today || hovered ? palette().color(QPalette::WindowText) : palette().color(QPalette::PlaceholderText));
        const QRectF label(rects.at(i).center().x() - 20, barsArea().top() + TodayCardModel::kBarHeight + 6, 40, 14);
        p.drawText(label, Qt::AlignCenter, m_model.weekday(point));
    }
}

void TodayCard::mouseMoveEvent(QMouseEvent *event)
{
    const int i = columnAt(event->position());
    const std::optional<QDate> hovered = m_model.hoveredDay();
    if (i < 0) {
        if (hovered)
            m_model.hoverLeft(*hovered);
    } else {
        const QDate day = m_model.days().at(i).date.date();
        if (hovered != day)
            m_model.hoverEntered(day);
    }
    setCursor(i < 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void TodayCard::leaveEvent(QEvent *event)
{
    if (const auto hovered = m_model.hoveredDay())
        m_model.hoverLeft(*hovered);
    QWidget::leaveEvent(event);
}

void TodayCard::mouseReleaseEvent(QMouseEvent *event)
{
    const int i = columnAt(event->position());
    if (event->button() == Qt::LeftButton && i >= 0)
        m_model.openDay(m_model.days().at(i));
    QWidget::mouseReleaseEvent(event);
}

bool TodayCard::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int i = columnAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), outsidetext::toolTip(m_model.barTooltip(m_model.days().at(i))), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

#include "moc_TodayCard.cpp"
