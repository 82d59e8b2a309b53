#include "settings/views/DesktopPageHeader.h"

#include "foundation/OutsideText.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kChevronWidth = 22;
constexpr int kChevronHeight = 30;
constexpr int kTitleLineSpacing = 6;
} // namespace

PageBackChevron::PageBackChevron(std::optional<QString> destination, std::function<void()> action, QWidget *parent)
    : QToolButton(parent)
{
    setFixedSize(kChevronWidth, kChevronHeight);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    const QString help = helpText(destination);
    setToolTip(outsidetext::toolTip(help));
    setAccessibleName(help);
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QString PageBackChevron::helpText(const std::optional<QString> &destination)
{
    return destination ? QStringLiteral("Back to ") + *destination : QStringLiteral("Back");
}

void PageBackChevron::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QToolButton::enterEvent(event);
}

void PageBackChevron::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QToolButton::leaveEvent(event);
}

void PageBackChevron::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(m_hovered ? QPalette::WindowText : QPalette::PlaceholderText);
    QPen pen(colour, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    QPainterPath chevron;
    chevron.moveTo(c.x() + 3.5, c.y() - 7);
    chevron.lineTo(c.x() - 3.5, c.y());
    chevron.lineTo(c.x() + 3.5, c.y() + 7);
    p.drawPath(chevron);
}

DesktopPageHeader::DesktopPageHeader(Fields fields, QWidget *parent) : QWidget(parent), m_title(new QLabel(this))
{
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(26);
    titleFont.setBold(true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_title->setFont(titleFont);
    m_title->setText(fields.title);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut when narrow

    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(kTitleLineSpacing);
    if (fields.backAction) {
        m_chevron = new PageBackChevron(fields.backLabel, std::move(fields.backAction), this);
        titleLine->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
    titleLine->addWidget(m_title, 1, Qt::AlignVCenter);

    auto *block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    block->addLayout(titleLine);
    if (!fields.subtitle.isEmpty()) {
        m_subtitle = new QLabel(fields.subtitle, this);
        m_subtitle->setTextFormat(Qt::PlainText);
        QFont font = m_subtitle->font();
        font.setPixelSize(13);
        m_subtitle->setFont(font);
        m_subtitle->setForegroundRole(QPalette::PlaceholderText);
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_subtitle->setContentsMargins(m_chevron ? kChevronWidth + kTitleLineSpacing : 0, 0, 0, 0);
        block->addWidget(m_subtitle);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addLayout(block, 1);
    if (fields.trailing) {
        row->addSpacing(16);
        row->addWidget(fields.trailing, 0, Qt::AlignBottom);
    }
}

void DesktopPageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString DesktopPageHeader::title() const
{
    return m_title->text();
}

#include "moc_DesktopPageHeader.cpp"
