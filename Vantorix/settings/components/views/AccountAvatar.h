#pragma once
// The signed-in user's round avatar: the profile's photo, scaled to fill,
// or the initial of the display name (else of the e-mail) in white on a cyan
// to blue gradient; a faint outline over it. Redrawn whenever the profile
// changes.

#include <QWidget>

class AccountProfileStore;

class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    AccountAvatar(QString email, double size, AccountProfileStore &profile, QWidget *parent = nullptr);

    void setEmail(const QString &email);
    // The letter drawn when there is no photo (empty: the gradient alone).
    QString initial() const;
    bool showsPhoto() const;
    QSize sizeHint() const override { return {int(m_size), int(m_size)}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_email;
    double m_size;
    AccountProfileStore &m_profile;
};
