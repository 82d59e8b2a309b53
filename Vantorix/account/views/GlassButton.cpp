#include "account/views/GlassButton.h"

#include "account/views/GlassStyle.h"

#include <QFontMetrics>
#include <QPainter>

GlassButton::GlassButton(const QString &text, Style style, int height, QWidget *parent)
    : QAbstractButton(parent), m_style(style), m_height(height)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (style == Style::Close) {
        setFixedSize(24, 24);
        setToolTip(QStringLiteral("Close (Esc)"));
        setAccessibleName(QStringLiteral("Close"));
    } else if (style != Style::Link) {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void GlassButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void GlassButton::setFaceOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

QSize GlassButton::sizeHint() const
{
    if (m_style == Style::Close)
        return {24, 24};
    QFont f = font();
    f.setPixelSize(m_style == Style::Link ? 12 : 15);
    f.setWeight(m_style == Style::Link ? QFont::Medium : QFont::DemiBold);
    const int w = QFontMetrics(f).horizontalAdvance(text()) + (m_symbol.isEmpty() ? 0 : 18) + 16;
    return {w, m_style == Style::Link ? 18 : m_height};
}

QSize GlassButton::minimumSizeHint() const
{
    if (m_style == Style::Link)
        return sizeHint();
    return QAbstractButton::minimumSizeHint();
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r = rect();
    switch (m_style) {
    case Style::Primary:
    case Style::Secondary:
        glass::paintSignInButtonLabel(p, r, text(), m_style == Style::Primary, m_symbol);
        break;
    case Style::Black: {
        p.fillPath(glass::rounded(r, 12), Qt::black);
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const double tw = QFontMetricsF(f).horizontalAdvance(text());
        const double x = r.center().x() - (tw + 26) / 2;
        glass::paintSymbol(p, QRectF(x, r.center().y() - 9, 16, 17), m_symbol, Qt::white);
        p.setPen(Qt::white);
        p.drawText(QRectF(x + 26, r.top(), tw + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        break;
    }
    case Style::Link: {
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Medium);
        p.setFont(f);
        const QColor ink = glass::white(isEnabled() ? 0.7 : 0.4);
        double x = 0;
        if (!m_symbol.isEmpty()) {
            glass::paintSymbol(p, QRectF(0, r.center().y() - 5, 10, 10), m_symbol, ink);
            x = 14;
        }
        p.setPen(ink);
        // Its row gives it the whole text (minimumSizeHint), so nothing is cut.
        p.drawText(r.adjusted(x, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        break;
    }
    case Style::Close:
        p.setPen(Qt::NoPen);
        p.setBrush(glass::white(0.14));
        p.drawEllipse(r);
        glass::paintSymbol(p, r.adjusted(8, 8, -8, -8), QStringLiteral("xmark"), glass::white(0.85));
        break;
    }
    // The keyboard's place: a ring round the button, a link included (Tab
    // reaches "Not now" and "Skip" as it reaches the others).
    if (hasFocus()) {
        p.setOpacity(1);
        p.setPen(QPen(glass::white(0.9), m_style == Style::Link ? 1.5 : 2));
        p.setBrush(Qt::NoBrush);
        if (m_style == Style::Close)
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
        else
            p.drawPath(glass::rounded(r.adjusted(1, 1, -1, -1), m_style == Style::Link ? 6 : 12));
    }
}

#include "moc_GlassButton.cpp"
