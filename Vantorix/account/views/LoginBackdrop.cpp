#include "account/views/LoginBackdrop.h"

#include "account/views/GlassStyle.h"

#include <QImage>
#include <QPainter>

LoginBackdrop::LoginBackdrop(double blur, QWidget *parent) : QWidget(parent), m_blur(blur)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LoginBackdrop::paintBackdrop(QPainter &p, const QRect &rect, double blur)
{
    p.fillRect(rect, glass::pageBlue());
    static const QImage image(QStringLiteral(":/vantorix/SidebarBackground.png"));
    if (image.isNull())
        return;
    // A cheap opaque blur: scaled down by the radius and back up, smoothly.
    const int factor = std::max(1, int(blur / 4));
    const QImage small = image.scaled(std::max(1, rect.width() / factor), std::max(1, rect.height() / factor),
                                      Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.save();
    p.setClipRect(rect);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect, small);
    p.restore();
}

void LoginBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBackdrop(p, rect(), m_blur);
}

#include "moc_LoginBackdrop.cpp"
