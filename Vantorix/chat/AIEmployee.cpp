#include "chat/AIEmployee.h"

#include "foundation/StrictJson.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>
#include <array>

namespace {

const QDateTime &employeeReferenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

const std::array<std::pair<EmployeeStatus, const char *>, 6> kEmployeeStatusNames{{
    {EmployeeStatus::Idle, "idle"},
    {EmployeeStatus::Typing, "typing"},
    {EmployeeStatus::Listening, "listening"},
    {EmployeeStatus::Working, "working"},
    {EmployeeStatus::NeedsHuman, "needsHuman"},
    {EmployeeStatus::Error, "error"},
}};

const std::array<std::pair<VoicePersona, const char *>, 4> kVoicePersonaNames{{
    {VoicePersona::Warm, "warm"},
    {VoicePersona::Professional, "professional"},
    {VoicePersona::Concise, "concise"},
    {VoicePersona::Playful, "playful"},
}};

const std::array<std::pair<EmployeeSource, const char *>, 2> kEmployeeSourceNames{{
    {EmployeeSource::Local, "local"},
    {EmployeeSource::Remote, "remote"},
}};

template<class E, std::size_t N>
QString nameOfCase(const std::array<std::pair<E, const char *>, N> &table, E value)
{
    for (const auto &[e, name] : table)
        if (e == value)
            return QString::fromLatin1(name);
    return {};
}

template<class E, std::size_t N>
std::optional<E> caseOfName(const std::array<std::pair<E, const char *>, N> &table, const QString &name)
{
    for (const auto &[e, n] : table)
        if (name == QLatin1String(n))
            return e;
    return std::nullopt;
}

template<class E, std::size_t N>
E decodeCase(const json::Reader &r, const QString &key, const std::array<std::pair<E, const char *>, N> &table,
             E fallback)
{
    const std::optional<QString> raw = r.optString(key);
    if (!raw)
        return fallback;
    const std::optional<E> value = caseOfName(table, *raw);
    if (!value)
        throw json::DecodingError(QStringLiteral("%1: unknown value \"%2\"").arg(r.childPath(key), *raw));
    return *value;
}

AIEmployee rosterEmployee(const char *id, const char *name, const char *role, const char *seed, const char *accent,
                          VoicePersona persona, bool pinned, const char *prompt)
{
    AIEmployee e;
    e.id = QString::fromUtf8(id);
    e.name = QString::fromUtf8(name);
    e.role = QString::fromUtf8(role);
    e.avatarSeed = QString::fromUtf8(seed);
    e.accentHex = QString::fromUtf8(accent);
    e.voicePersona = persona;
    e.isPinned = pinned;
    e.systemPrompt = QString::fromUtf8(prompt);
    return e;
}

} // namespace

QString employeeStatusName(EmployeeStatus status)
{
    return nameOfCase(kEmployeeStatusNames, status);
}

std::optional<EmployeeStatus> employeeStatusFromName(const QString &name)
{
    return caseOfName(kEmployeeStatusNames, name);
}

QString voicePersonaName(VoicePersona persona)
{
    return nameOfCase(kVoicePersonaNames, persona);
}

std::optional<VoicePersona> voicePersonaFromName(const QString &name)
{
    return caseOfName(kVoicePersonaNames, name);
}

QList<VoicePersona> allVoicePersonas()
{
    return {VoicePersona::Warm, VoicePersona::Professional, VoicePersona::Concise, VoicePersona::Playful};
}

QString employeeSourceName(EmployeeSource source)
{
    return nameOfCase(kEmployeeSourceNames, source);
}

std::optional<EmployeeSource> employeeSourceFromName(const QString &name)
{
    return caseOfName(kEmployeeSourceNames, name);
}

double secondsSinceReferenceDate(const QDateTime &t)
{
    return double(employeeReferenceDate().msecsTo(t)) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds)
{
    return employeeReferenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

AIEmployee AIEmployee::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    AIEmployee e;
    e.id = r.string(QStringLiteral("id"));
    e.name = r.string(QStringLiteral("name"));
    e.role = r.optString(QStringLiteral("role")).value_or(e.role);
    e.avatarSeed = r.optString(QStringLiteral("avatarSeed")).value_or(e.avatarSeed);
    e.accentHex = r.optString(QStringLiteral("accentHex")).value_or(e.accentHex);
    e.systemPrompt = r.optString(QStringLiteral("systemPrompt")).value_or(e.systemPrompt);
    e.enabledTools = r.optStringList(QStringLiteral("enabledTools")).value_or(e.enabledTools);
    e.defaultModel = r.optString(QStringLiteral("defaultModel")).value_or(e.defaultModel);
    e.voicePersona = decodeCase(r, QStringLiteral("voicePersona"), kVoicePersonaNames, e.voicePersona);
    e.status = decodeCase(r, QStringLiteral("status"), kEmployeeStatusNames, e.status);
    if (const std::optional<double> at = r.optNumber(QStringLiteral("lastMessageAt")))
        e.lastMessageAt = dateFromReferenceSeconds(*at);
    e.unreadCount = r.optInteger(QStringLiteral("unreadCount")).value_or(e.unreadCount);
    e.isPinned = r.optBoolean(QStringLiteral("isPinned")).value_or(e.isPinned);
    e.source = decodeCase(r, QStringLiteral("source"), kEmployeeSourceNames, e.source);
    e.refersToId = r.optString(QStringLiteral("refersToId"));
    return e;
}

QJsonObject AIEmployee::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("role"), role},
                  {QStringLiteral("avatarSeed"), avatarSeed},
                  {QStringLiteral("accentHex"), accentHex},
                  {QStringLiteral("systemPrompt"), systemPrompt},
                  {QStringLiteral("enabledTools"), QJsonArray::fromStringList(enabledTools)},
                  {QStringLiteral("defaultModel"), defaultModel},
                  {QStringLiteral("voicePersona"), voicePersonaName(voicePersona)},
                  {QStringLiteral("status"), employeeStatusName(status)},
                  {QStringLiteral("unreadCount"), unreadCount},
                  {QStringLiteral("isPinned"), isPinned},
                  {QStringLiteral("source"), employeeSourceName(source)}};
    if (lastMessageAt)
        o.insert(QStringLiteral("lastMessageAt"), secondsSinceReferenceDate(*lastMessageAt));
    json::putOptional(o, QStringLiteral("refersToId"), refersToId);
    return o;
}

QStringList AIEmployee::jsonKeyOrder()
{
    return {QStringLiteral("id"),           QStringLiteral("name"),          QStringLiteral("role"),
            QStringLiteral("avatarSeed"),   QStringLiteral("accentHex"),     QStringLiteral("systemPrompt"),
            QStringLiteral("enabledTools"), QStringLiteral("defaultModel"),  QStringLiteral("voicePersona"),
            QStringLiteral("status"),       QStringLiteral("lastMessageAt"), QStringLiteral("unreadCount"),
            QStringLiteral("isPinned"),     QStringLiteral("source"),        QStringLiteral("refersToId")};
}

QString AIEmployee::initials() const
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i) {
        const QString &word = words.at(i);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        const qsizetype end = graphemes.toNextBoundary();
        letters += word.left(end > 0 ? end : 1);
    }
    return letters.toUpper();
}

const QList<AIEmployee> &AIEmployee::defaultRoster()
{
    static const QList<AIEmployee> roster{
        rosterEmployee("default-vantorix", "Vantorix", "General Assistant", "nova", "#2473F2", VoicePersona::Warm, true,
                       "You are Vantorix, a warm and capable general-purpose AI teammate."),
        rosterEmployee("default-sofia", "Sofia", "Sales Specialist", "sofia", "#E94B7C", VoicePersona::Professional,
                       false, "You are Sofia, a sharp sales specialist focused on outreach, follow-ups, and pipeline."),
        rosterEmployee("default-leo", "Leo", "Engineer", "leo", "#1FB36A", VoicePersona::Concise, false,
                       "You are Leo, a senior engineer who explains things clearly and writes pragmatic code."),
        rosterEmployee("default-aria", "Aria", "Writer", "aria", "#A855F7", VoicePersona::Warm, false,
                       "You are Aria, a thoughtful writer who turns rough ideas into clean prose."),
    };
    return roster;
}

bool operator==(const AIEmployee &a, const AIEmployee &b)
{
    return a.id == b.id && a.name == b.name && a.role == b.role && a.avatarSeed == b.avatarSeed
        && a.accentHex == b.accentHex && a.status == b.status && a.unreadCount == b.unreadCount
        && a.lastMessageAt == b.lastMessageAt && a.refersToId == b.refersToId;
}
