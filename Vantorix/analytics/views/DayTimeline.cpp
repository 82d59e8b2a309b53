#include "analytics/views/DayTimeline.h"

#include "foundation/OutsideText.h"

#include "analytics/DayTimelineGeometry.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

DayTimeline::DayTimeline(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Day timeline"));
}

void DayTimeline::setBlocks(const QList<TimeDayResponse::Block> &blocks)
{
    m_blocks = blocks;
    updateGeometry();
    update();
}

QSize DayTimeline::sizeHint() const
{
    return {400, int(daytimeline::hourCount(m_blocks) * kHourHeight)};
}

QRectF DayTimeline::blockArea(int i) const
{
    const double left = kHoursWidth + kGap;
    return daytimeline::blockRect(m_blocks, i, width() - left, kHourHeight).translated(left, 0);
}

void DayTimeline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int start = daytimeline::startHour(m_blocks);
    const int count = daytimeline::hourCount(m_blocks);
    const double left = kHoursWidth + kGap;
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(7.5);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.06f);
    for (int i = 0; i < count; ++i) {
        p.setFont(mono);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(QRectF(0, i * kHourHeight, kHoursWidth, kHourHeight), Qt::AlignTop | Qt::AlignRight,
                   QStringLiteral("%1:00").arg(start + i, 2, 10, QLatin1Char('0')));
        p.fillRect(QRectF(left, i * kHourHeight, width() - left, 0.5), line);
    }
    QFont label = font();
    label.setPointSizeF(7.5);
    label.setWeight(QFont::Medium);
    p.setFont(label);
    for (int i = 0; i < m_blocks.size(); ++i) {
        const QRectF r = blockArea(i);
        QColor fill = daytimeline::baseColor(m_blocks.at(i));
        if (!fill.isValid()) {
            fill = palette().color(QPalette::PlaceholderText);
            fill.setAlphaF(0.5f);
        }
        fill.setAlphaF(fill.alphaF() * 0.75f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 4, 4);
        const int lines = daytimeline::labelLines(r.height());
        if (lines == 0)
            continue;
        p.setPen(Qt::white);
        const QRectF text = r.adjusted(5, 2, -5, -2);
        const QString shown = lines == 1
            ? p.fontMetrics().elidedText(daytimeline::blockLabel(m_blocks.at(i)), Qt::ElideRight, int(text.width()))
            : daytimeline::blockLabel(m_blocks.at(i));
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop | (lines > 1 ? Qt::TextWordWrap : 0), shown);
    }
}

bool DayTimeline::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Later blocks lie over earlier ones: the topmost under the pointer answers.
        for (int i = int(m_blocks.size()) - 1; i >= 0; --i)
            if (blockArea(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), outsidetext::toolTip(daytimeline::tooltip(m_blocks.at(i))), this);
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

#include "moc_DayTimeline.cpp"
