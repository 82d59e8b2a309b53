#include "voicecommands/views/CommandModeHUD.h"

#include "voicecommands/CommandModeHUDState.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

namespace {
const QColor kHudRed(255, 59, 48);
const QColor kHudGreen(52, 199, 89);
constexpr int kHudMarginX = 16;
constexpr int kHudMarginY = 12;
constexpr int kHudPulseMs = 800;

// At most two lines of the text in the width, the second cut with "…".
QString twoLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int start = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        start = line.textStart();
        lines << text.mid(start, line.textLength());
    }
    layout.endLayout();
    if (lines.size() == 2 && start + lines.last().size() < text.size())
        lines.last() = metrics.elidedText(text.mid(start), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n')).trimmed();
}
} // namespace

CommandModeHUD::CommandModeHUD(CommandModeHUDState &state, QWidget *parent)
    : QWidget(parent,
              // Out of the window manager's hands: a manager's frame around
              // the card would take the clicks its empty input shape lets through.
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_state(&state), m_pulse(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kWidth, kHeight);
    m_pulse->setInterval(kHudPulseMs);
    connect(m_pulse, &QTimer::timeout, this, [this] {
        m_dim = !m_dim;
        update();
    });
    connect(&state, &CommandModeHUDState::changed, this, &CommandModeHUD::follow);
    follow();
}

QPoint CommandModeHUD::placement(const QRect &available)
{
    return QPoint(available.center().x() + 1 - kWidth / 2, available.top() + 12);
}

QString CommandModeHUD::heardText(const QString &liveText)
{
    return liveText.isEmpty() ? QStringLiteral("\u2026") : liveText;
}

void CommandModeHUD::follow()
{
    if (!m_state) {
        m_pulse->stop();
        hide();
        return;
    }
    // The dot pulses only on a card that is shown: a hidden card (the state
    // listens by default) must not wake the program.
    if (m_state->listening() && m_state->visible()) {
        if (!m_pulse->isActive())
            m_pulse->start();
    } else {
        m_pulse->stop();
        m_dim = false;
    }
    if (m_state->visible() && !isVisible()) {
        // Placed anew on the screen of the moment each time it appears.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(placement(screen->availableGeometry()));
        show();
    } else if (!m_state->visible() && isVisible()) {
        hide();
    }
    update();
}

void CommandModeHUD::paintEvent(QPaintEvent *)
{
    if (!m_state)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(card, palette().window().color());
    QColor outline = kHudRed;
    outline.setAlphaF(0.35);
    p.setPen(QPen(outline, 1));
    p.drawPath(card);

    const int left = kHudMarginX;
    const int right = width() - kHudMarginX;
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.9);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.8);
    QFont title = font();
    title.setPointSizeF(font().pointSizeF() * 1.25);

    // Header: the dot, the phase and how to end the mode.
    int y = kHudMarginY;
    QColor dot = kHudRed;
    dot.setAlphaF(m_state->listening() && m_dim ? 0.35 : 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    const int captionHeight = QFontMetrics(caption).height();
    p.drawEllipse(QRectF(left, y + (captionHeight - 10) / 2.0, 10, 10));
    QFont semibold = caption;
    semibold.setWeight(QFont::DemiBold);
    p.setFont(semibold);
    p.setPen(secondary);
    const QString phase = m_state->listening() ? QStringLiteral("Command mode \u00b7 listening")
                                               : QStringLiteral("Command mode \u00b7 working");
    p.drawText(QRect(left + 18, y, right - left - 18, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, phase);
    p.setFont(small);
    p.drawText(QRect(left, y, right - left, captionHeight), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("say \u201cstop listening\u201d to end"));
    y += captionHeight + 6;

    // What is heard, drawn as plain text on two lines at most.
    p.setFont(title);
    p.setPen(palette().color(QPalette::WindowText));
    const int titleHeight = QFontMetrics(title).lineSpacing() * 2;
    p.drawText(QRect(left, y, right - left, titleHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               twoLines(heardText(m_state->liveText()), title, right - left));
    y += titleHeight + 6;

    // The prediction at the leading edge, the last result at the trailing one.
    p.setFont(caption);
    const QRect row(left, y, right - left, std::max(captionHeight, height() - kHudMarginY - y));
    const int half = (right - left) / 2;
    if (!m_state->predictionLabel().isEmpty()) {
        p.setPen(palette().color(QPalette::Highlight));
        const QString text = QStringLiteral("\u21b3 ") + m_state->predictionLabel();
        p.drawText(QRect(row.left(), row.top(), half, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(caption).elidedText(text, Qt::ElideRight, half));
    }
    if (!m_state->lastResult().isEmpty()) {
        const int mark = captionHeight - 4;
        const QRect text(row.left() + half, row.top(), right - row.left() - half, row.height());
        const QString shown = QFontMetrics(caption).elidedText(m_state->lastResult(), Qt::ElideRight,
                                                               text.width() - mark - 6);
        const int textWidth = QFontMetrics(caption).horizontalAdvance(shown);
        // The mark sits just before the text, both at the trailing edge.
        p.setPen(Qt::NoPen);
        p.setBrush(m_state->lastResultOK() ? kHudGreen : kHudRed);
        p.drawEllipse(QRectF(right - textWidth - 6 - mark, row.center().y() - mark / 2.0, mark, mark));
        p.setPen(secondary);
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, shown);
    }
}

#include "moc_CommandModeHUD.cpp"
