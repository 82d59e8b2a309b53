#include "settings/components/views/AppNameIcon.h"

#include "settings/AppIconLookup.h"
#include "settings/core/AppNameKeys.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

AppNameIcon::AppNameIcon(std::optional<QString> name, double size, AppIconLookup &lookup, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_lookup(lookup)
{
    setFixedSize(int(size), int(size));
    connect(&lookup, &AppIconLookup::indexReady, this, qOverload<>(&QWidget::update));
}

QIcon AppNameIcon::applicationIcon() const
{
    if (!m_name)
        return {};
    const auto found = m_lookup.icon(*m_name);
    if (!found)
        return {};
    if (QFileInfo(*found).isAbsolute())
        return QFileInfo::exists(*found) ? QIcon(*found) : QIcon();
    return QIcon::fromTheme(*found);
}

bool AppNameIcon::showsApplicationIcon() const
{
    return !applicationIcon().isNull();
}

void AppNameIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    if (const QIcon icon = applicationIcon(); !icon.isNull()) {
        icon.paint(&p, square.toRect());
        return;
    }
    const QString name = m_name.value_or(QString());
    p.setPen(Qt::NoPen);
    p.setBrush(appnamekeys::placeholderColor(name));
    p.drawRoundedRect(square, 0.26 * m_size, 0.26 * m_size);
    QFont f = font();
    f.setPixelSize(std::max(1, int(0.55 * m_size)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(square, Qt::AlignCenter, appnamekeys::placeholderLetter(name));
}

#include "moc_AppNameIcon.cpp"
