#include "chatviews/views/ChatEmblem.h"

#include "settings/components/views/DesktopSymbol.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {
const QColor kEmblemAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
const QColor kEmblemCyan = QColor::fromRgbF(0.30f, 0.85f, 1.0f);
constexpr int kEmblemSize = 80;
constexpr int kEmblemSymbol = 32;

QColor emblemOpacity(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

ChatEmblem::ChatEmblem(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kEmblemSize, kEmblemSize);
    setAccessibleName(QString());
}

void ChatEmblem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, kEmblemSize, kEmblemSize);
    QLinearGradient round(circle.topLeft(), circle.bottomRight());
    round.setColorAt(0, emblemOpacity(kEmblemAccent, 0.15));
    round.setColorAt(1, emblemOpacity(kEmblemCyan, 0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(round);
    p.drawEllipse(circle);

    // The symbol as a mask, filled with the accent-to-cyan gradient.
    const qreal ratio = devicePixelRatioF();
    QImage symbol = desktopsymbol::image(QStringLiteral("bubble.left.and.bubble.right.fill"), Qt::white, kEmblemSymbol,
                                         ratio);
    if (symbol.isNull())
        return;
    {
        QPainter fill(&symbol);
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QLinearGradient tint(QPointF(0, 0), QPointF(kEmblemSymbol, kEmblemSymbol));
        tint.setColorAt(0, kEmblemAccent);
        tint.setColorAt(1, kEmblemCyan);
        fill.fillRect(QRectF(0, 0, kEmblemSymbol, kEmblemSymbol), tint);
    }
    const double at = (kEmblemSize - kEmblemSymbol) / 2.0;
    p.drawImage(QRectF(at, at, kEmblemSymbol, kEmblemSymbol), symbol);
}
