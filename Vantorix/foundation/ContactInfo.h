#pragma once
// An address-book contact reduced to what the application uses.

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QUuid>

struct ContactInfo {
    QUuid id = QUuid::createUuid();
    QString firstName;
    QString lastName;
    QString organizationName;
    QString phoneNumber;

    // "First Last" trimmed, else the organisation trimmed, else "Unnamed Contact".
    QString displayName() const;
    // First user-perceived character of each name, upper-cased (0 to 2 characters).
    QString initials() const;
    // The trimmed phone number as a one-element list, or an empty list.
    QStringList phoneNumbers() const;
    // "(AAA) BBB-CCCC", "+1 (AAA) BBB-CCCC", the number as stored, or "No phone number".
    QString formattedPhoneNumber() const;

    friend bool operator==(const ContactInfo &, const ContactInfo &) = default;
};

size_t qHash(const ContactInfo &contact, size_t seed = 0) noexcept;
