#include "settings/permissions/views/PermissionCardAppView.h"

#include "account/views/GlassStyle.h"
#include "settings/views/WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

PermissionCardAppView::PermissionCardAppView(Fields fields, QWidget *parent)
    : QWidget(parent), m_fields(std::move(fields))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(52, 12, 14, 12);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *title = new QLabel(m_fields.title, this);
    title->setTextFormat(Qt::PlainText);
    // Fonts and palettes rather than style sheets, which would give each label a style of its own.
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *description = new WrappedLabel(m_fields.description, this);
    description->setTextFormat(Qt::PlainText);
    QFont small = description->font();
    small.setPixelSize(12);
    description->setFont(small);
    description->setForegroundRole(QPalette::Mid);
    auto *status = new QLabel(QStringLiteral("●  ") + m_fields.status, this);
    status->setTextFormat(Qt::PlainText);
    status->setFont(small);
    QPalette statusInk = status->palette();
    statusInk.setColor(QPalette::WindowText, m_fields.statusColor);
    status->setPalette(statusInk);
    texts->addWidget(title);
    texts->addWidget(description);
    texts->addWidget(status);
    row->addLayout(texts, 1);
    const bool enable = m_fields.status == QLatin1String("Not Granted");
    m_button = new QPushButton(enable ? QStringLiteral("Enable") : QStringLiteral("Open Settings"), this);
    m_button->setAccessibleName(enable ? QStringLiteral("Enable ") + m_fields.title
                                       : QStringLiteral("Open ") + m_fields.title + QStringLiteral(" settings"));
    m_button->setObjectName(QStringLiteral("permission-")
                            + m_fields.title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
    connect(m_button, &QPushButton::clicked, this, [this, enable] {
        const auto &action = enable ? m_fields.onEnable : m_fields.onOpenSettings;
        if (action)
            action();
    });
    row->addWidget(m_button, 0, Qt::AlignVCenter);
}

void PermissionCardAppView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(m_hovered ? 0.07f : 0.04f);
    p.fillPath(glass::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10), fill);
    glass::paintSymbol(p, QRectF(16, height() / 2.0 - 11, 22, 22), m_fields.icon,
                       palette().color(QPalette::WindowText));
}

void PermissionCardAppView::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void PermissionCardAppView::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

#include "moc_PermissionCardAppView.cpp"
