#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"

#include "settings/views/DesktopPalette.h"
#include "settings/views/ElidedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace meetingwidgets {

namespace {

QLabel *styledLabel(QLabel *label, int pixelSize, QFont::Weight weight, bool secondary)
{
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

} // namespace

QLabel *text(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent, bool wrap)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return styledLabel(label, pixelSize, weight, secondary);
}

QLabel *line(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent,
             int maximumLines)
{
    auto *label = new ElidedLabel(content, parent);
    label->setMaximumLines(maximumLines);
    return styledLabel(label, pixelSize, weight, secondary);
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
