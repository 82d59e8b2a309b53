#include "meetings/views/MeetingWidgets.h"

#include "settings/views/DesktopPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimerEvent>
#include <QToolButton>

namespace meetingwidgets {

QLabel *text(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent, bool wrap)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    if (secondary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
        label->setPalette(pal);
    }
    return label;
}

QColor statusColour(meetingrules::StatusColour colour, const QPalette &palette)
{
    switch (colour) {
    case meetingrules::StatusColour::Orange:
        return QColor(255, 149, 0);
    case meetingrules::StatusColour::Red:
        return QColor(255, 59, 48);
    case meetingrules::StatusColour::Green:
        return QColor(52, 199, 89);
    case meetingrules::StatusColour::Accent:
        return desktoppalette::adaptiveAccent(palette);
    case meetingrules::StatusColour::Secondary:
        break;
    }
    return desktoppalette::secondary(palette);
}

void paintSymbol(QPainter &p, const QRectF &box, const QString &symbol, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 1.3);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF r = box.adjusted(1, 1, -1, -1);
    const QPointF c = r.center();
    const double u = r.width() / 2;
    if (symbol == QLatin1String("exclamationmark.triangle")) {
        QPainterPath path;
        path.moveTo(c.x(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(c.x(), c.y() - u * 0.2), QPointF(c.x(), c.y() + u * 0.35));
        p.drawPoint(QPointF(c.x(), c.y() + u * 0.65));
        p.restore();
        return;
    }
    if (symbol.endsWith(QLatin1String(".circle")) || symbol == QLatin1String("clock")
        || symbol == QLatin1String("exclamationmark.circle"))
        p.drawEllipse(r);
    if (symbol == QLatin1String("clock")) {
        p.drawLine(c, QPointF(c.x(), c.y() - u * 0.55));
        p.drawLine(c, QPointF(c.x() + u * 0.4, c.y()));
    } else if (symbol == QLatin1String("checkmark.circle")) {
        p.drawPolyline(QPolygonF({QPointF(c.x() - u * 0.45, c.y()), QPointF(c.x() - u * 0.1, c.y() + u * 0.35),
                                  QPointF(c.x() + u * 0.45, c.y() - u * 0.35)}));
    } else if (symbol == QLatin1String("xmark.circle") || symbol == QLatin1String("xmark")) {
        const double k = u * 0.35;
        p.drawLine(QPointF(c.x() - k, c.y() - k), QPointF(c.x() + k, c.y() + k));
        p.drawLine(QPointF(c.x() + k, c.y() - k), QPointF(c.x() - k, c.y() + k));
    } else if (symbol == QLatin1String("record.circle")) {
        p.setBrush(colour);
        p.drawEllipse(c, u * 0.45, u * 0.45);
    } else if (symbol == QLatin1String("arrow.right.circle")) {
        p.drawLine(QPointF(c.x() - u * 0.45, c.y()), QPointF(c.x() + u * 0.45, c.y()));
        p.drawPolyline(QPolygonF({QPointF(c.x() + u * 0.1, c.y() - u * 0.35), QPointF(c.x() + u * 0.45, c.y()),
                                  QPointF(c.x() + u * 0.1, c.y() + u * 0.35)}));
    } else if (symbol == QLatin1String("arrow.up.circle")) {
        p.drawLine(QPointF(c.x(), c.y() + u * 0.45), QPointF(c.x(), c.y() - u * 0.45));
        p.drawPolyline(QPolygonF({QPointF(c.x() - u * 0.35, c.y() - u * 0.1), QPointF(c.x(), c.y() - u * 0.45),
                                  QPointF(c.x() + u * 0.35, c.y() - u * 0.1)}));
    } else if (symbol == QLatin1String("exclamationmark.circle")) {
        p.drawLine(QPointF(c.x(), c.y() - u * 0.5), QPointF(c.x(), c.y() + u * 0.15));
        p.drawPoint(QPointF(c.x(), c.y() + u * 0.45));
    }
    p.restore();
}

} // namespace meetingwidgets

// ---- Status label ------------------------------------------------------------------------

MeetingStatusLabel::MeetingStatusLabel(QWidget *parent) : QWidget(parent)
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MeetingStatusLabel::setAppearance(const meetingrules::StatusAppearance &appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    setAccessibleName(appearance.text);
    // Only a transcribing meeting ticks (its spinner), only while shown.
    if (appearance.symbol.isEmpty() && !m_spinTimer)
        m_spinTimer = startTimer(80);
    else if (!appearance.symbol.isEmpty() && m_spinTimer) {
        killTimer(m_spinTimer);
        m_spinTimer = 0;
    }
    updateGeometry();
    update();
}

QSize MeetingStatusLabel::sizeHint() const
{
    return {12 + 5 + fontMetrics().horizontalAdvance(m_appearance.text) + 2, std::max(14, fontMetrics().height())};
}

void MeetingStatusLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinTimer || !isVisible())
        return;
    m_angle = (m_angle + 30) % 360;
    update();
}

void MeetingStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = meetingwidgets::statusColour(m_appearance.colour, palette());
    const QRectF box(0, (height() - 12) / 2.0, 12, 12);
    if (m_appearance.symbol.isEmpty()) {
        QPen pen(colour, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawArc(box.adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    } else {
        meetingwidgets::paintSymbol(p, box, m_appearance.symbol, colour);
    }
    p.setPen(colour);
    p.drawText(QRectF(17, 0, width() - 17, height()), Qt::AlignVCenter | Qt::AlignLeft, m_appearance.text);
}

// ---- Notice row ------------------------------------------------------------------------------

MeetingNoticeRow::MeetingNoticeRow(std::function<bool(const QUrl &)> openUrl, QWidget *parent)
    : QWidget(parent), m_openUrl(std::move(openUrl))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(255, 149, 0));
    setPalette(pal);
    auto *mark = meetingwidgets::text(QStringLiteral("\u24d8"), 12, QFont::Normal, false, this, false);
    mark->setAlignment(Qt::AlignTop);
    row->addWidget(mark, 0, Qt::AlignTop);
    m_message = meetingwidgets::text(QString(), 12, QFont::Normal, false, this);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_message->setObjectName(QStringLiteral("meeting-notice-message"));
    row->addWidget(m_message, 1);
    row->addSpacing(8);
    m_upgrade = new QPushButton(QStringLiteral("Upgrade"), this);
    m_upgrade->setObjectName(QStringLiteral("meeting-notice-upgrade"));
    row->addWidget(m_upgrade, 0, Qt::AlignTop);
    m_dismiss = new QToolButton(this);
    m_dismiss->setText(QStringLiteral("\u2715"));
    m_dismiss->setAutoRaise(true);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_upgrade, &QPushButton::clicked, this, [this] {
        if (m_url && m_openUrl)
            m_openUrl(*m_url);
    });
    connect(m_dismiss, &QToolButton::clicked, this, &MeetingNoticeRow::dismissed);
    setVisible(false);
}

void MeetingNoticeRow::setNotice(const std::optional<MeetingsStore::Notice> &notice)
{
    setVisible(notice.has_value());
    if (!notice)
        return;
    m_message->setText(notice->message);
    m_url = notice->upgradeURL ? meetingrules::webLink(notice->upgradeURL->toString()) : std::nullopt;
    m_upgrade->setVisible(m_url.has_value());
}

#include "moc_MeetingWidgets.cpp"
