#include "Lectorine/interface/views/WordHighlightWindow.h"

#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/core/ScreenGeometry.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QRegion>

WordHighlightWindow::WordHighlightWindow(ScreenReaderCenter &center, QColor accent, QWidget *parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint),
      m_accent(accent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("WordHighlight"));
    setWindowTitle(QStringLiteral("Word highlight"));
    m_slide = new QPropertyAnimation(this, "geometry", this);
    m_slide->setDuration(kSlideMs);
    ScreenReaderCenter *c = &center;
    connect(c, &ScreenReaderCenter::markChanged, this, [this, c] { moveTo(c->mark()); });
}

void WordHighlightWindow::moveTo(const std::optional<QRectF> &word)
{
    if (!word) {
        m_slide->stop();
        hide();
        return;
    }
    const QRectF frame = screengeometry::highlightFrame(*word);
    const QRect target = frame.toAlignedRect();
    if (isVisible() && target == m_target)
        return;
    const QRectF current = isVisible() ? QRectF(m_target) : QRectF();
    m_slid = screengeometry::highlightSlides(isVisible(), current, frame);
    m_target = target;
    m_slide->stop();
    if (m_slid) {
        m_slide->setStartValue(geometry());
        m_slide->setEndValue(target);
        m_slide->start();
    } else {
        setGeometry(target);
    }
    if (!isVisible())
        show();
}

void WordHighlightWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the ring belongs to the window: the word inside shows through.
    const QRect outer = rect();
    setMask(QRegion(outer).subtracted(QRegion(outer.adjusted(kRing, kRing, -kRing, -kRing))));
}

void WordHighlightWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ring = m_accent;
    ring.setAlphaF(0.9f);
    p.setPen(QPen(ring, kRing));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

#include "moc_WordHighlightWindow.cpp"
