#pragma once
// An employee's round avatar: the picture from the avatar store, or until it
// arrives (and when there is none) a gradient of the employee's accent with
// the initials; a ring while the employee is busy and, on request, a status
// dot at the lower trailing corner.

#include "chat/AIEmployee.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

class AvatarImageCache;

namespace avatarview {

// The accent of an "#RRGGBB" text, or the standard accent blue.
QColor accentOf(const QString &accentHex);
bool isBusy(EmployeeStatus status);
// The status dot's diameter for an avatar of `size` points.
double statusDotDiameter(double size);
// The dot's colour; none: the busy spinner is drawn instead.
std::optional<QColor> statusDotColor(EmployeeStatus status);

} // namespace avatarview

class EmployeeAvatarView : public QWidget {
    Q_OBJECT
public:
    // serviceBase: the avatar service's origin (the web origin by default).
    EmployeeAvatarView(AIEmployee employee, double size, bool showStatusDot, AvatarImageCache &cache,
                       QString serviceBase, QWidget *parent = nullptr);

    void setEmployee(const AIEmployee &employee);
    bool showsPicture() const { return m_picture.has_value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    std::optional<QString> address() const;
    void lookUpPicture(bool download);

    AIEmployee m_employee;
    double m_size;
    bool m_showStatusDot;
    AvatarImageCache &m_cache;
    QString m_serviceBase;
    std::optional<QImage> m_picture;
    // The picture scaled to the circle, made again only when the picture changes.
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
};
