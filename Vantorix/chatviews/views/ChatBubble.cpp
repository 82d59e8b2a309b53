#include "chatviews/views/ChatBubble.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

ChatBubble::ChatBubble(QWidget *content, QColor fill, QWidget *parent) : ChatBubble(content, Look{fill, {}}, parent) {}

ChatBubble::ChatBubble(QWidget *content, Look look, QWidget *parent)
    : QWidget(parent), m_content(content), m_look(std::move(look))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_look.padding);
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
    path.addRoundedRect(QRectF(rect()), m_look.radius, m_look.radius);
    if (m_look.fillEnd.isValid()) {
        QLinearGradient gradient(QPointF(rect().topLeft()), QPointF(rect().bottomRight()));
        gradient.setColorAt(0, m_look.fill);
        gradient.setColorAt(1, m_look.fillEnd);
        painter.fillPath(path, gradient);
    } else {
        painter.fillPath(path, m_look.fill);
    }
}

#include "moc_ChatBubble.cpp"
