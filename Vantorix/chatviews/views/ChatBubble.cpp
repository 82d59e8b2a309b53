#include "chatviews/views/ChatBubble.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ChatBubble::ChatBubble(QWidget *content, QColor fill, QWidget *parent)
    : QWidget(parent), m_content(content), m_fill(fill)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(content);
}

QSize ChatBubble::sizeHint() const
{
    const QMargins margins = layout()->contentsMargins();
    int width = m_content->sizeHint().width();
    if (const auto *label = qobject_cast<const QLabel *>(m_content))
        width = label->fontMetrics().size(0, label->text()).width() + 2;
    width += margins.left() + margins.right();
    return QSize(width, hasHeightForWidth() ? heightForWidth(width) : QWidget::sizeHint().height());
}

void ChatBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(path, m_fill);
}

#include "moc_ChatBubble.cpp"
