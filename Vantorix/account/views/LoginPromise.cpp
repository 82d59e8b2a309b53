#include "account/views/LoginPromise.h"

#include "account/views/GlassStyle.h"

#include <QFontMetricsF>
#include <QPainter>

LoginPromise::LoginPromise(double size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setAccessibleName(QStringLiteral("Save 30 mins per day. Just by talking."));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(int(m_size * 2 * 1.4 + 0.375 * m_size + 6));
}

QSize LoginPromise::sizeHint() const
{
    return {220, height()};
}

void LoginPromise::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(int(m_size));
    const QFontMetricsF fm(f);
    QFont small = f;
    small.setPixelSize(int(0.75 * m_size));
    small.setWeight(QFont::DemiBold);
    const double lineHeight = fm.height() + 4;
    p.setFont(f);
    p.setPen(glass::white(0.8));
    double x = 0;
    const QString save = QStringLiteral("Save");
    p.drawText(QPointF(x, fm.ascent() + 2), save);
    x += fm.horizontalAdvance(save) + 6;
    const QString mins = QStringLiteral("30 mins");
    const double pillWidth = QFontMetricsF(small).horizontalAdvance(mins) + 0.75 * m_size + 18;
    const QRectF pill(x, 0, pillWidth, lineHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(glass::white(0.14));
    p.drawRoundedRect(pill, lineHeight / 2, lineHeight / 2);
    glass::paintSymbol(p, QRectF(x + 6, pill.center().y() - 0.375 * m_size, 0.75 * m_size, 0.75 * m_size),
                       QStringLiteral("clock"), glass::white(0.8));
    p.setFont(small);
    p.setPen(glass::white(0.8));
    p.drawText(pill.adjusted(0.75 * m_size + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, mins);
    x += pillWidth + 6;
    p.setFont(f);
    p.drawText(QPointF(x, fm.ascent() + 2), QStringLiteral("per day."));
    p.drawText(QPointF(0, lineHeight + 0.375 * m_size + fm.ascent()), QStringLiteral("Just by talking."));
}

#include "moc_LoginPromise.cpp"
