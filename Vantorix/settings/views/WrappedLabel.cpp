#include "settings/views/WrappedLabel.h"

#include <QEvent>

WrappedLabel::WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

WrappedLabel::Basis WrappedLabel::basis() const
{
    return {text(), font(), contentsMargins(), margin(), indent(), textFormat(), wordWrap()};
}

int WrappedLabel::heightForWidth(int width) const
{
    Basis now = basis();
    if (!(now == m_basis)) {
        m_basis = std::move(now);
        m_answers.fill({});
        m_next = 0;
    }
    for (const Answer &a : m_answers)
        if (a.width == width)
            return a.height;
    const int height = QLabel::heightForWidth(width);
    m_answers[size_t(m_next)] = {width, height};
    m_next = (m_next + 1) % int(m_answers.size());
    return height;
}

void WrappedLabel::changeEvent(QEvent *event)
{
    // A new style or font may measure the same text differently.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_answers.fill({});
    QLabel::changeEvent(event);
}

#include "moc_WrappedLabel.cpp"
