#include "chatviews/views/SuggestionCard.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/DesktopSymbol.h"

#include <QEnterEvent>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 14;
constexpr int kSymbolFrame = 20;
constexpr int kSpacing = 10;

// The drawn symbol standing for a suggestion's symbol name.
QString drawnSymbol(const QString &symbol)
{
    static const QHash<QString, QString> drawn{
        {QStringLiteral("envelope.fill"), QStringLiteral("envelope")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral("chart.bar")},
        {QStringLiteral("text.bubble.fill"), QStringLiteral("bubble.left")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")},
        {QStringLiteral("hammer.fill"), QStringLiteral("hammer.fill")},
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("checkmark.circle")},
        {QStringLiteral("doc.plaintext.fill"), QStringLiteral("doc.text")},
        {QStringLiteral("ladybug.fill"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {QStringLiteral("pencil"), QStringLiteral("pencil")},
        {QStringLiteral("text.alignleft"), QStringLiteral("list.bullet")},
        {QStringLiteral("doc.richtext"), QStringLiteral("doc.richtext")},
        {QStringLiteral("quote.opening"), QStringLiteral("text.quote")},
        {QStringLiteral("lightbulb.fill"), QStringLiteral("lightbulb")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("doc.text")},
        {QStringLiteral("brain.fill"), QStringLiteral("brain.head.profile")},
        {QStringLiteral("code.square.fill"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
    };
    return drawn.value(symbol, symbol);
}

} // namespace

SuggestionCard::SuggestionCard(employeechat::Suggestion suggestion, QColor accent, QWidget *parent)
    : QAbstractButton(parent), m_suggestion(std::move(suggestion)), m_accent(std::move(accent))
{
    setObjectName(QStringLiteral("suggestionCard"));
    setText(m_suggestion.title);
    setAccessibleName(outsidetext::accessibleText(m_suggestion.title));
    setAccessibleDescription(outsidetext::accessibleText(m_suggestion.prompt));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void SuggestionCard::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

QFont SuggestionCard::titleFont() const
{
    QFont f = font();
    f.setPointSizeF(10);
    f.setWeight(QFont::Medium);
    return f;
}

QSize SuggestionCard::sizeHint() const
{
    const QFontMetrics m(titleFont());
    const int height = std::max(kSymbolFrame, m.height()) + 2 * kPadding;
    return {2 * kPadding + kSymbolFrame + 2 * kSpacing + m.horizontalAdvance(m_suggestion.title) + 12, height};
}

void SuggestionCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SuggestionCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SuggestionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(m_hovered || isDown() ? 0.9f : 0.6f);
    p.fillPath(path, fill);
    p.setPen(QPen(hasFocus() ? m_accent : QColor::fromRgbF(0.70f, 0.85f, 1.0f, 0.15f), hasFocus() ? 1.5 : 0.5));
    p.drawPath(path);

    const QRectF symbol(kPadding, (height() - kSymbolFrame) / 2.0, kSymbolFrame, kSymbolFrame);
    desktopsymbol::paint(p, symbol, drawnSymbol(m_suggestion.symbol), m_accent, 14);

    const QColor primary = palette().color(QPalette::Text);
    QColor secondary = primary;
    secondary.setAlphaF(0.55f);
    const QFontMetrics arrowMetrics(font());
    const QString arrow = QStringLiteral("↗");
    const int arrowWidth = arrowMetrics.horizontalAdvance(arrow);
    const QRectF arrowBox(width() - kPadding - arrowWidth, 0, arrowWidth, height());
    p.setPen(secondary);
    p.setFont(font());
    p.drawText(arrowBox, Qt::AlignCenter, arrow);

    p.setPen(primary);
    p.setFont(titleFont());
    const double left = symbol.right() + kSpacing;
    const QRectF title(left, 0, std::max(0.0, arrowBox.left() - kSpacing - left), height());
    p.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(titleFont()).elidedText(m_suggestion.title, Qt::ElideRight, int(title.width())));
}

#include "moc_SuggestionCard.cpp"
