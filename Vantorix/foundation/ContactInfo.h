#pragma once
// An address-book contact reduced to what the application uses.

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QUuid>

struct ContactInfo {
    QUuid id = newId();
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

    // A random (version 4) identity for a record: a list's row, never a
    // secret, so drawn from the program's seeded generator rather than the
    // system's source (QUuid::createUuid costs about a microsecond each where
    // the processor's random instruction is emulated, as on virtual machines).
    static QUuid newId();

    friend bool operator==(const ContactInfo &, const ContactInfo &) = default;
};

size_t qHash(const ContactInfo &contact, size_t seed = 0) noexcept;
