#pragma once
// A link to an online meeting recognised in a short text (one token): the
// link to use, the platform's code and a key that is the same for different
// written forms of the same meeting. Anything else is no link.

#include <QString>

#include <optional>

struct MeetingLink {
    QString url;
    QString platform;
    QString key;
    friend bool operator==(const MeetingLink &, const MeetingLink &) = default;

    static std::optional<MeetingLink> detect(const std::optional<QString> &text);
    static QString platformName(const QString &platform);
    static std::optional<MeetingLink> zoomLink(const QString &host, const QString &kind, const QString &id,
                                               const QString &text);
};
