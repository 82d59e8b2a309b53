#include "settings/views/ElidedLabel.h"

#include "foundation/OutsideText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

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

QString ElidedLabel::line() const
{
    // One line: a line break in outside text would otherwise be drawn as a box.
    QString one = text();
    one.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return one;
}

QRect ElidedLabel::room() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(line(), m_mode, room().width());
}

bool ElidedLabel::isElided() const
{
    return shownText() != line();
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
    style()->drawItemText(&p, room(), int(QStyle::visualAlignment(layoutDirection(), alignment())), option.palette,
                          isEnabled(), shownText(), foregroundRole());
}

#include "moc_ElidedLabel.cpp"
