#include "chatviews/views/EmployeeAvatarView.h"

#include "chat/AvatarImageCache.h"

#include "foundation/Color.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

namespace avatarview {

QColor accentOf(const QString &accentHex)
{
    return colorFromHex(accentHex).value_or(QColor::fromRgbF(0.14f, 0.45f, 0.95f));
}

bool isBusy(EmployeeStatus status)
{
    return status == EmployeeStatus::Typing || status == EmployeeStatus::Listening || status == EmployeeStatus::Working;
}

double statusDotDiameter(double size)
{
    return std::max(0.3 * size, 10.0);
}

std::optional<QColor> statusDotColor(EmployeeStatus status)
{
    switch (status) {
    case EmployeeStatus::Idle:
        return QColor(52, 199, 89);
    case EmployeeStatus::NeedsHuman:
        return QColor(255, 204, 0);
    case EmployeeStatus::Error:
        return QColor(255, 59, 48);
    default:
        return std::nullopt;
    }
}

} // namespace avatarview

EmployeeAvatarView::EmployeeAvatarView(AIEmployee employee, double size, bool showStatusDot, AvatarImageCache &cache,
                                       QString serviceBase, QWidget *parent)
    : QWidget(parent), m_employee(std::move(employee)), m_size(size), m_showStatusDot(showStatusDot), m_cache(cache),
      m_serviceBase(std::move(serviceBase))
{
    // A disc never gives up its room to a long name beside it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lookUpPicture(false);
}

void EmployeeAvatarView::setEmployee(const AIEmployee &employee)
{
    m_employee = employee;
    m_picture.reset();
    lookUpPicture(isVisible());
    update();
}

QSize EmployeeAvatarView::sizeHint() const
{
    const int side = int(std::ceil(m_size + 4));
    return {side, side};
}

std::optional<QString> EmployeeAvatarView::address() const
{
    const auto url = avatars::avatarURL(m_employee.avatarSeed, m_serviceBase);
    return url ? std::optional<QString>(url->toString(QUrl::FullyEncoded)) : std::nullopt;
}

void EmployeeAvatarView::lookUpPicture(bool download)
{
    const auto where = address();
    if (!where)
        return;
    if (const auto cached = m_cache.image(*where)) {
        m_picture = cached;
        return;
    }
    if (!download)
        return;
    QPointer<EmployeeAvatarView> self(this);
    m_cache.load(*where, [self](std::optional<QImage> image) {
        if (self && image) {
            self->m_picture = image;
            self->update();
        }
    });
}

void EmployeeAvatarView::showEvent(QShowEvent *)
{
    if (!m_picture)
        lookUpPicture(true);
}

void EmployeeAvatarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 2, m_size, m_size);
    const QColor accent = avatarview::accentOf(m_employee.accentHex);
    // The circle is filled with the picture or the gradient as a brush: a
    // clip by a path would cost a mask as tall as the window at every paint.
    p.save();
    p.setPen(Qt::NoPen);
    if (m_picture) {
        if (m_scaled.isNull() || m_scaledFrom != m_picture->cacheKey()) {
            m_scaled = m_picture->scaled(circle.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                         Qt::SmoothTransformation);
            m_scaledFrom = m_picture->cacheKey();
        }
        QBrush picture(m_scaled);
        picture.setTransform(QTransform::fromTranslate(circle.center().x() - m_scaled.width() / 2.0,
                                                       circle.center().y() - m_scaled.height() / 2.0));
        p.setBrush(picture);
        p.drawEllipse(circle);
    } else {
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        QColor faded = accent;
        faded.setAlphaF(0.65f);
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, faded);
        p.setBrush(gradient);
        p.drawEllipse(circle);
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(std::max(1, int(0.42 * m_size)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, m_employee.initials());
    }
    p.restore();
    if (avatarview::isBusy(m_employee.status)) {
        QColor ring = accent;
        ring.setAlphaF(0.7f);
        p.setPen(QPen(ring, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(0.75, 0.75, m_size + 2.5, m_size + 2.5));
    }
    if (!m_showStatusDot)
        return;
    const double d = avatarview::statusDotDiameter(m_size);
    const QRectF dot(2 + m_size - d, 2 + m_size - d, d, d);
    if (const auto color = avatarview::statusDotColor(m_employee.status)) {
        p.setPen(Qt::NoPen);
        p.setBrush(*color);
        p.drawEllipse(dot);
    } else {
        p.setPen(QPen(QColor::fromRgbF(0.14f, 0.45f, 0.95f), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(dot.adjusted(1, 1, -1, -1), 90 * 16, 270 * 16);
    }
}

#include "moc_EmployeeAvatarView.cpp"
