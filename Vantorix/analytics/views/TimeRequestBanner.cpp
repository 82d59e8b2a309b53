#include "analytics/views/TimeRequestBanner.h"

#include "analytics/TimeRequestBannerModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TimeRequestBanner::TimeRequestBanner(TimeRequestBannerModel &model, std::function<void()> onReview, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("timeRequestBanner"));
    m_row->setStyleSheet(
        QStringLiteral("QWidget#timeRequestBanner { background: rgba(36, 115, 242, 20); border-radius: 8px; }"));
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    m_message = new QLabel(m_row);
    m_message->setTextFormat(Qt::PlainText);
    row->addWidget(m_message);
    row->addStretch();
    auto *review = new QPushButton(QStringLiteral("Review"), m_row);
    review->setFlat(true);
    connect(review, &QPushButton::clicked, this, [onReview] {
        if (onReview)
            onReview();
    });
    row->addWidget(review);
    outer->addWidget(m_row);
    connect(&m_model, &TimeRequestBannerModel::changed, this, &TimeRequestBanner::refresh);
    refresh();
}

void TimeRequestBanner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.load();
}

void TimeRequestBanner::refresh()
{
    const QString message = m_model.message();
    m_message->setText(message);
    m_row->setVisible(!message.isEmpty());
}

#include "moc_TimeRequestBanner.cpp"
