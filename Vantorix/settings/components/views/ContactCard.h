#pragma once
// The card of one address-book contact: initials in a circle, the name, the
// phone number (or "No phone number" in italics) and, while the pointer is on
// the card, a round call button, green and enabled only when there is a
// number. A click on the card runs `tapped`, on the call button `callRequested`.

#include "foundation/ContactInfo.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;

class ContactCallButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ContactCallButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ContactCard : public QWidget {
    Q_OBJECT
public:
    explicit ContactCard(ContactInfo contact, QWidget *parent = nullptr);

    const ContactInfo &contact() const { return m_contact; }
    bool hasPhoneNumber() const { return !m_contact.phoneNumbers().isEmpty(); }
    bool isHovered() const { return m_hovered; }
    // The second line as shown: the trimmed number or "No phone number".
    QString numberLine() const;
    ContactCallButton *callButton() const { return m_call; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *numberLabel() const { return m_number; }

Q_SIGNALS:
    void tapped();
    void callRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setHovered(bool hovered);

    ContactInfo m_contact;
    bool m_hovered = false;
    QWidget *m_avatar;
    QLabel *m_name;
    QLabel *m_number;
    ContactCallButton *m_call;
};
