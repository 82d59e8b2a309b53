#include "settings/views/ElidedLabel.h"

#include "foundation/OutsideText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(text);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(1, lines);
    QSizePolicy policy(QSizePolicy::Preferred, m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maximumLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

QString ElidedLabel::line() const
{
    // One line: a line break in outside text would otherwise be drawn as a box;
    // a text of megabytes is cut before it is measured.
    QString one = outsidetext::bounded(text(), outsidetext::kLineCharacters);
    one.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return one;
}

QRect ElidedLabel::room() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QStringList ElidedLabel::shownLines(int width) const
{
    const QString all = line();
    if (m_maximumLines <= 1)
        return {fontMetrics().elidedText(all, m_mode, width)};
    QTextLayout layout(all, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
        next.setLineWidth(width);
        if (lines.size() == m_maximumLines - 1) {
            // The last line holds the rest, cut to the width.
            lines << fontMetrics().elidedText(all.mid(next.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << all.mid(next.textStart(), next.textLength());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QString ElidedLabel::shownText() const
{
    return shownLines(room().width()).join(QLatin1Char('\n'));
}

bool ElidedLabel::isElided() const
{
    // Wrapped lines together are the text again unless it was cut.
    return text().size() > outsidetext::kLineCharacters || shownLines(room().width()).join(QString()) != line();
}

QString ElidedLabel::shownToolTip() const
{
    if (!toolTip().isEmpty())
        return toolTip();
    return isElided() ? outsidetext::toolTip(text()) : QString();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone; the layout gives more when it has it.
    const QMargins m = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("…")) + m.left() + m.right() + 2 * margin();
    return {width, sizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(line()) + m.left() + m.right() + 2 * margin() + 1,
            fm.height() + m.top() + m.bottom() + 2 * margin()};
}

bool ElidedLabel::hasHeightForWidth() const
{
    return m_maximumLines > 1;
}

int ElidedLabel::heightForWidth(int width) const
{
    if (m_maximumLines <= 1)
        return sizeHint().height();
    const QMargins m = contentsMargins();
    const int room = width - m.left() - m.right() - 2 * margin();
    return int(shownLines(std::max(room, 1)).size()) * fontMetrics().lineSpacing() + m.top() + m.bottom()
        + 2 * margin();
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (!isElided()) {
            // Not cut: the tooltip of what holds the label (a row's) shows.
            event->ignore();
            return false;
        }
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), outsidetext::toolTip(text()), this);
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect box = room();
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (m_maximumLines <= 1) {
        style()->drawItemText(&p, box, align, option.palette, isEnabled(), shownText(), foregroundRole());
        return;
    }
    const int step = fontMetrics().lineSpacing();
    QRect lineBox(box.left(), box.top(), box.width(), step);
    for (const QString &shown : shownLines(box.width())) {
        style()->drawItemText(&p, lineBox, (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop, option.palette,
                              isEnabled(), shown, foregroundRole());
        lineBox.translate(0, step);
    }
}

#include "moc_ElidedLabel.cpp"
