#pragma once
// An AI teammate: name and role, system prompt and chat model, a look (avatar
// seed and accent colour), a voice persona, a live status, an unread count and
// a pin. The employee store keeps the list in "employees.json"; the avatar,
// the sidebar and the chat views show it.
//
// JSON: every key is the field's name. Only "id" and "name" are required;
// another key missing or null takes its default, and a key of the wrong type
// or an unknown enumeration value fails the decoding (json::DecodingError).
// A date is seconds since 2001-01-01T00:00:00Z.

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

enum class EmployeeStatus { Idle, Typing, Listening, Working, NeedsHuman, Error };
enum class VoicePersona { Warm, Professional, Concise, Playful };
enum class EmployeeSource { Local, Remote };

// Raw values ("idle", "needsHuman", "warm", "local" …) and back; none for another text.
QString employeeStatusName(EmployeeStatus status);
std::optional<EmployeeStatus> employeeStatusFromName(const QString &name);
QString voicePersonaName(VoicePersona persona);
std::optional<VoicePersona> voicePersonaFromName(const QString &name);
QList<VoicePersona> allVoicePersonas();
QString employeeSourceName(EmployeeSource source);
std::optional<EmployeeSource> employeeSourceFromName(const QString &name);

struct AIEmployee {
    QString id;
    QString name;
    QString role;
    QString avatarSeed = QStringLiteral("nova");
    QString accentHex = QStringLiteral("#2473F2");
    QString systemPrompt;
    QStringList enabledTools;
    QString defaultModel = QStringLiteral("gpt-5.6-luna");
    VoicePersona voicePersona = VoicePersona::Warm;
    EmployeeStatus status = EmployeeStatus::Idle;
    std::optional<QDateTime> lastMessageAt;
    qint64 unreadCount = 0;
    bool isPinned = false;
    EmployeeSource source = EmployeeSource::Local;
    std::optional<QString> refersToId;

    static AIEmployee fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The members of toJson() in declaration order (the employees file keeps it).
    static QStringList jsonKeyOrder();

    // Up to two letters: the first character of each of the first two words
    // of the name (split at spaces only), upper-cased.
    QString initials() const;

    // The four built-in employees a user starts with.
    static const QList<AIEmployee> &defaultRoster();

    // Equal in id, name, role, avatar seed, accent, status, unread count, time
    // of the latest message and the employee referred to; the prompt, tools,
    // model, persona, pin and source take no part.
    friend bool operator==(const AIEmployee &a, const AIEmployee &b);
};

// Dates of the employees file: seconds since 2001-01-01T00:00:00Z.
double secondsSinceReferenceDate(const QDateTime &t);
QDateTime dateFromReferenceSeconds(double seconds);
