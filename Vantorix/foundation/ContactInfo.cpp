#include "foundation/ContactInfo.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

namespace {

QString firstGrapheme(const QString &s)
{
    if (s.isEmpty())
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    const qsizetype end = finder.toNextBoundary();
    return s.left(end > 0 ? end : s.size());
}

// Decimal digits of any script (Unicode Nd), as written.
QList<char32_t> digitsOf(const QString &s)
{
    QList<char32_t> out;
    for (const char32_t cp : s.toUcs4())
        if (QChar::isDigit(cp))
            out.append(cp);
    return out;
}

QString fromCodePoints(const QList<char32_t> &cps, qsizetype from, qsizetype count)
{
    return QString::fromUcs4(cps.constData() + from, count);
}

} // namespace

QUuid ContactInfo::newId()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    // Version 4 and the RFC 4122 variant in their bits, the rest random.
    return QUuid(words[0], ushort(words[1]), ushort((words[1] >> 16 & 0x0FFF) | 0x4000),
                 uchar((words[2] & 0x3F) | 0x80), uchar(words[2] >> 8), uchar(words[2] >> 16), uchar(words[2] >> 24),
                 uchar(words[3]), uchar(words[3] >> 8), uchar(words[3] >> 16), uchar(words[3] >> 24));
}

QString ContactInfo::displayName() const
{
    const QString full = (firstName + QLatin1Char(' ') + lastName).trimmed();
    if (!full.isEmpty())
        return full;
    const QString org = organizationName.trimmed();
    if (!org.isEmpty())
        return org;
    return QStringLiteral("Unnamed Contact");
}

QString ContactInfo::initials() const
{
    return (firstGrapheme(firstName) + firstGrapheme(lastName)).toUpper();
}

QStringList ContactInfo::phoneNumbers() const
{
    const QString trimmed = phoneNumber.trimmed();
    return trimmed.isEmpty() ? QStringList() : QStringList{trimmed};
}

QString ContactInfo::formattedPhoneNumber() const
{
    if (phoneNumbers().isEmpty())
        return QStringLiteral("No phone number");
    const QList<char32_t> d = digitsOf(phoneNumber);
    if (d.size() == 10)
        return QLatin1Char('(') + fromCodePoints(d, 0, 3) + QStringLiteral(") ") + fromCodePoints(d, 3, 3)
            + QLatin1Char('-') + fromCodePoints(d, 6, 4);
    if (d.size() == 11 && d.first() == U'1')
        return QStringLiteral("+1 (") + fromCodePoints(d, 1, 3) + QStringLiteral(") ") + fromCodePoints(d, 4, 3)
            + QLatin1Char('-') + fromCodePoints(d, 7, 4);
    return phoneNumber;
}

size_t qHash(const ContactInfo &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.id, c.firstName, c.lastName, c.organizationName, c.phoneNumber);
}
