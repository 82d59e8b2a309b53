#include "Lectorine/interface/views/SelectionReadPill.h"

#include "Lectorine/interface/views/SpeakerSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SelectionReadPill::SelectionReadPill(QColor accent, QWidget *parent) : QAbstractButton(parent), m_accent(accent)
{
    setObjectName(QStringLiteral("SelectionReadButtonPill"));
    setText(QStringLiteral("Read aloud"));
    setAccessibleName(QStringLiteral("Read aloud"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SelectionReadPill::setKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    setAccessibleDescription(key);
    updateGeometry();
    update();
}

QColor SelectionReadPill::fill() const
{
    if (!m_hovered)
        return m_accent;
    // The accent at 85 % over a light page, drawn opaque: this window's
    // half transparent pixels would show over black on X11.
    const auto mix = [](int c) { return int(std::lround(c * 0.85 + 255 * 0.15)); };
    return QColor(mix(m_accent.red()), mix(m_accent.green()), mix(m_accent.blue()));
}

QColor SelectionReadPill::keyColour()
{
    QColor c(Qt::white);
    c.setAlphaF(float(kKeyOpacity));
    return c;
}

QFont SelectionReadPill::wordsFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont SelectionReadPill::keyFont() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return f;
}

double SelectionReadPill::wordsLeft() const
{
    return kPadX + kSymbolSize + kSpacing;
}

QSize SelectionReadPill::sizeHint() const
{
    const QFontMetricsF words(wordsFont());
    double w = wordsLeft() + words.horizontalAdvance(text()) + kPadX;
    if (!m_key.isEmpty())
        w += kSpacing + QFontMetricsF(keyFont()).horizontalAdvance(m_key);
    const double h = std::max(words.height(), kSymbolSize) + 2 * kPadY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void SelectionReadPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double midY = box.center().y();
    speakersymbol::paint(p, QPointF(kPadX, midY - kSymbolSize / 2), kSymbolSize, Qt::white);
    p.setPen(Qt::white);
    p.setFont(wordsFont());
    const double wordsWidth = QFontMetricsF(wordsFont()).horizontalAdvance(text());
    p.drawText(QRectF(wordsLeft(), 0, wordsWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!m_key.isEmpty()) {
        p.setPen(keyColour());
        p.setFont(keyFont());
        const double left = wordsLeft() + wordsWidth + kSpacing;
        p.drawText(QRectF(left, 0, box.width() - left, box.height()), Qt::AlignLeft | Qt::AlignVCenter, m_key);
    }
}

void SelectionReadPill::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SelectionReadPill::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool SelectionReadPill::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    const QRectF box = QRectF(rect());
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    return capsule.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

#include "moc_SelectionReadPill.cpp"
