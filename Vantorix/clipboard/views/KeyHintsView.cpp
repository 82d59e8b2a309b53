#include "clipboard/views/KeyHintsView.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kHintSpacing = 8;
constexpr int kPartSpacing = 3;
constexpr int kCapPaddingX = 3;
constexpr int kCapPaddingY = 2;
constexpr int kTextPixels = 11;
} // namespace

KeyHintsView::KeyHintsView(QList<Hint> hints, QWidget *parent) : QWidget(parent), m_hints(std::move(hints))
{
    setAccessibleName(text());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString KeyHintsView::text() const
{
    QStringList parts;
    for (const Hint &hint : m_hints)
        parts << hint.keys.join(QString()) + QLatin1Char(' ') + hint.label;
    return parts.join(QStringLiteral("  "));
}

QFont KeyHintsView::capFont() const
{
    // The interface font: a monospaced one is too wide for the footer.
    QFont f = font();
    f.setPixelSize(kTextPixels);
    f.setWeight(QFont::Medium);
    return f;
}

QFont KeyHintsView::labelFont() const
{
    QFont f = font();
    f.setPixelSize(kTextPixels);
    return f;
}

int KeyHintsView::capWidth(const QString &key) const
{
    return QFontMetrics(capFont()).horizontalAdvance(key) + 2 * kCapPaddingX;
}

QSize KeyHintsView::sizeHint() const
{
    const QFontMetrics labels(labelFont());
    int width = 0;
    for (int i = 0; i < m_hints.size(); ++i) {
        if (i > 0)
            width += kHintSpacing;
        for (const QString &key : m_hints[i].keys)
            width += capWidth(key) + kPartSpacing;
        width += labels.horizontalAdvance(m_hints[i].label);
    }
    const int height = std::max(QFontMetrics(capFont()).height() + 2 * kCapPaddingY, labels.height());
    return QSize(width, height);
}

void KeyHintsView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::PlaceholderText);
    QColor capText = text;
    capText.setAlphaF(0.8);
    QColor labelText = text;
    labelText.setAlphaF(0.9);
    QColor capFill = palette().color(QPalette::Base);
    capFill.setAlphaF(0.3);
    QColor capOutline = palette().color(QPalette::WindowText);
    capOutline.setAlphaF(0.08);
    const QFontMetrics caps(capFont());
    const QFontMetrics labels(labelFont());
    const int capHeight = caps.height() + 2 * kCapPaddingY;
    const double top = (height() - capHeight) / 2.0;
    double x = 0;
    for (int i = 0; i < m_hints.size(); ++i) {
        if (i > 0)
            x += kHintSpacing;
        for (const QString &key : m_hints[i].keys) {
            const QRectF cap(x + 0.5, top + 0.5, capWidth(key) - 1, capHeight - 1);
            p.setPen(QPen(capOutline, 1));
            p.setBrush(capFill);
            p.drawRoundedRect(cap, 4, 4);
            p.setFont(capFont());
            p.setPen(capText);
            p.drawText(cap, Qt::AlignCenter, key);
            x += capWidth(key) + kPartSpacing;
        }
        p.setFont(labelFont());
        p.setPen(labelText);
        const int width = labels.horizontalAdvance(m_hints[i].label);
        p.drawText(QRectF(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, m_hints[i].label);
        x += width;
    }
}

#include "moc_KeyHintsView.cpp"
