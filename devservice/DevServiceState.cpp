#include "devservice/DevServiceState.h"
#include "devservice/Wav.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

#include <utility>

namespace devservice {

namespace {

QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toHex());
}

QString normalEmail(const QString &email)
{
    return email.trimmed().toLower();
}

QString bearerToken(const QByteArray &authorizationHeader)
{
    const QByteArray value = authorizationHeader.trimmed();
    if (!value.startsWith("Bearer "))
        return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

QJsonArray defaultActionsCatalog()
{
    auto entry = [](const char *id, const char *name, const char *description, const char *icon, const char *color) {
        return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                           {QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("description"), QLatin1String(description)},
                           {QStringLiteral("icon_name"), QLatin1String(icon)},
                           {QStringLiteral("icon_color"), QLatin1String(color)},
                           {QStringLiteral("source"), QStringLiteral("server")}};
    };
    return QJsonArray{
        entry("open_app", "Open App", "Opens an application by name.", "app.badge", "#FF9500"),
        entry("open_web_page", "Open Web Page", "Opens a web address in the browser.", "globe", "#007AFF"),
        entry("type_text", "Type Text", "Types a fixed text into the focused field.", "keyboard", "#34C759"),
        entry("send_webhook", "Send Webhook", "Posts the spoken words to a web address.", "paperplane", "#AF52DE"),
    };
}

QJsonArray defaultPlans()
{
    auto plan = [](const char *name, bool perSeat, const char *monthly, const char *yearly, int save) {
        return QJsonObject{{QStringLiteral("plan"), QLatin1String(name)},
                           {QStringLiteral("per_seat"), perSeat},
                           {QStringLiteral("monthly_price"), QLatin1String(monthly)},
                           {QStringLiteral("yearly_price"), QLatin1String(yearly)},
                           {QStringLiteral("yearly_save_percent"), save}};
    };
    return QJsonArray{plan("pro", false, "$12", "$120", 17), plan("team", true, "$15", "$150", 17)};
}

} // namespace

DevServiceState::DevServiceState()
{
    runtimeConfig = QJsonObject{
        {QStringLiteral("audio_quality_preset"), QStringLiteral("standard_24k")},
        {QStringLiteral("server_audio_compression"), QStringLiteral("opus")},
        {QStringLiteral("default_transcription_model"), QStringLiteral("microsoft/mai-transcribe-2")},
        {QStringLiteral("default_chat_model"), QStringLiteral("gpt-5.6-luna")},
        {QStringLiteral("updated_at"), timestamp()},
        {QStringLiteral("version"), 1},
    };
    plans = defaultPlans();
    actionsCatalog = defaultActionsCatalog();
}

QString DevServiceState::newId() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonObject DevServiceState::storeTranscription(const QString &userId, const QString &text, const QJsonObject &details,
                                                const QByteArray &wav, const QString &takeId)
{
    UserData &d = data(userId);
    if (!takeId.isEmpty()) {
        if (const auto kept = d.transcriptionOfTake.constFind(takeId); kept != d.transcriptionOfTake.cend()) {
            for (const QJsonObject &item : std::as_const(d.transcriptions))
                if (item.value(QStringLiteral("id")).toString() == *kept)
                    return item;
            return {}; // kept once, deleted since
        }
    }
    const QString now = timestamp();
    QJsonObject item{{QStringLiteral("id"), newId()},
                     {QStringLiteral("result"), text},
                     {QStringLiteral("status"), QStringLiteral("completed")},
                     {QStringLiteral("created_at"), now},
                     {QStringLiteral("completed_at"), now},
                     {QStringLiteral("word_count"), qint64(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())},
                     {QStringLiteral("platform"), QStringLiteral("linux")},
                     {QStringLiteral("model"), details.value(QStringLiteral("model")).toString()},
                     {QStringLiteral("language"), details.value(QStringLiteral("language")).toString()}};
    if (const auto seconds = wavSeconds(wav))
        item.insert(QStringLiteral("duration"), *seconds);
    if (const QJsonValue app = details.value(QStringLiteral("active_app")); app.isString())
        item.insert(QStringLiteral("active_app"), app);
    d.transcriptions.prepend(item);
    d.transcriptionAudio.insert(item.value(QStringLiteral("id")).toString(), wav);
    if (!takeId.isEmpty())
        d.transcriptionOfTake.insert(takeId, item.value(QStringLiteral("id")).toString());
    return item;
}

qint64 DevServiceState::wordsUsed(const QString &userId)
{
    qint64 used = 0;
    for (const QJsonObject &t : data(userId).transcriptions)
        used += t.value(QStringLiteral("word_count")).toInteger();
    return used;
}

QString DevServiceState::timestamp(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// ---- Accounts and sessions ----------------------------------------------------

User &DevServiceState::userForEmail(const QString &email)
{
    const QString key = normalEmail(email);
    auto it = m_userIdByEmail.constFind(key);
    if (it != m_userIdByEmail.constEnd())
        return m_users[*it];
    User user;
    user.id = newId();
    user.email = email.trimmed();
    user.companyId = newId();
    m_userIdByEmail.insert(key, user.id);
    UserData &d = m_data[user.id];
    d.timeSettings = QJsonObject{{QStringLiteral("enabled"), false},
                                 {QStringLiteral("titles"), false},
                                 {QStringLiteral("shared_with"), QJsonArray{}},
                                 {QStringLiteral("requests"), QJsonArray{}},
                                 {QStringLiteral("admin_of"), QJsonArray{}}};
    d.coach = QJsonObject{{QStringLiteral("enabled"), true},
                          {QStringLiteral("tips"), QJsonArray{}},
                          {QStringLiteral("source_count"), 0},
                          {QStringLiteral("building"), false}};
    d.contexts = QJsonObject{{QStringLiteral("workspaces"),
                              QJsonArray{QJsonObject{{QStringLiteral("id"), newId()},
                                                     {QStringLiteral("name"), QStringLiteral("Personal")},
                                                     {QStringLiteral("kind"), QStringLiteral("personal")}}}},
                             {QStringLiteral("companies"),
                              QJsonArray{QJsonObject{{QStringLiteral("id"), user.companyId},
                                                     {QStringLiteral("name"), QStringLiteral("My Company")},
                                                     {QStringLiteral("slug"), QStringLiteral("my-company")}}}},
                             {QStringLiteral("active_company_id"), user.companyId}};
    d.subscription = QJsonObject{{QStringLiteral("plan"), QStringLiteral("free")},
                                 {QStringLiteral("managed_by"), QStringLiteral("web")},
                                 {QStringLiteral("can_purchase"), true}};
    return m_users[user.id] = user;
}

User *DevServiceState::userById(const QString &id)
{
    auto it = m_users.find(id);
    return it == m_users.end() ? nullptr : &*it;
}

QList<UserData *> DevServiceState::allData()
{
    QList<UserData *> all;
    for (auto it = m_data.begin(); it != m_data.end(); ++it)
        all.append(&it.value());
    return all;
}

UserData &DevServiceState::data(const QString &userId)
{
    return m_data[userId];
}

const UserData *DevServiceState::ownerOfMedia(const QString &id, const QString &sig) const
{
    if (sig.isEmpty())
        return nullptr;
    for (const UserData &d : m_data)
        if (d.mediaSignatures.value(id) == sig)
            return &d;
    return nullptr;
}

Session DevServiceState::createSession(const QString &userId, const QString &deviceId)
{
    Session session;
    session.token = QStringLiteral("vtx_") + randomHex(24);
    session.userId = userId;
    session.deviceId = deviceId;
    if (const User *user = userById(userId))
        session.email = user->email;
    m_sessions.insert(session.token, session);
    return session;
}

Session *DevServiceState::sessionForToken(const QString &token)
{
    auto it = m_sessions.find(token);
    return it == m_sessions.end() ? nullptr : &*it;
}

Session *DevServiceState::authorize(const QByteArray &authorizationHeader)
{
    const QString token = bearerToken(authorizationHeader);
    if (token.isEmpty())
        return nullptr;
    Session *session = sessionForToken(token);
    return session && !session->revoked ? session : nullptr;
}

QString DevServiceState::issueConnectToken(const QString &email)
{
    const QString token = QStringLiteral("ct_") + randomHex(16);
    m_connectTokens.insert(token, email.trimmed());
    return token;
}

std::optional<Session> DevServiceState::redeemConnectToken(const QString &connectToken, const QString &deviceId)
{
    auto it = m_connectTokens.find(connectToken);
    if (it == m_connectTokens.end())
        return std::nullopt;
    const QString email = *it;
    m_connectTokens.erase(it); // one use
    return createSession(userForEmail(email).id, deviceId);
}

std::optional<Session> DevServiceState::renew(const QByteArray &authorizationHeader, const QString &deviceId)
{
    const QString token = bearerToken(authorizationHeader);
    Session *old = token.isEmpty() ? nullptr : sessionForToken(token);
    if (!old || !old->renewable || old->deviceId != deviceId || deviceId.isEmpty())
        return std::nullopt;
    if (m_failRenewals != 0) {
        if (m_failRenewals > 0)
            --m_failRenewals;
        return std::nullopt;
    }
    const Session previous = *old;
    m_sessions.remove(token); // the old token ends with its renewal
    ++m_renewals;
    return createSession(previous.userId, previous.deviceId);
}

void DevServiceState::revokeToken(const QString &token, bool renewable)
{
    if (Session *session = sessionForToken(token)) {
        session->revoked = true;
        session->renewable = renewable;
    }
}

void DevServiceState::revokeAllTokens(bool renewable)
{
    for (Session &session : m_sessions) {
        session.revoked = true;
        session.renewable = renewable;
    }
}

void DevServiceState::endSessionsOfUser(const QString &userId)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->userId == userId ? m_sessions.erase(it) : std::next(it);
}

void DevServiceState::deleteUser(const QString &userId)
{
    endSessionsOfUser(userId);
    if (const User *user = userById(userId))
        m_userIdByEmail.remove(normalEmail(user->email));
    m_users.remove(userId);
    m_data.remove(userId);
}

void DevServiceState::endSessionsOfDevice(const QString &userId, const QString &deviceId)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = (it->userId == userId && it->deviceId == deviceId) ? m_sessions.erase(it) : std::next(it);
}

void DevServiceState::failRenewals(int times)
{
    m_failRenewals = times;
}

void DevServiceState::startEmailSignIn(const QString &email)
{
    PendingCode pending;
    pending.code = QString::number(QRandomGenerator::system()->bounded(1000000)).rightJustified(6, QLatin1Char('0'));
    pending.expires = QDateTime::currentDateTimeUtc().addSecs(600);
    m_codes.insert(normalEmail(email), pending);
}

std::optional<Session> DevServiceState::verifyEmailCode(const QString &email, const QString &code,
                                                        const QString &deviceId, QString *error)
{
    auto it = m_codes.find(normalEmail(email));
    if (it == m_codes.end() || it->expires < QDateTime::currentDateTimeUtc()) {
        *error = QStringLiteral("Invalid or expired code");
        return std::nullopt;
    }
    if (it->code != code.trimmed()) {
        // A few tries per code, then the code is gone and a new one must be asked for.
        if (--it->attemptsLeft <= 0)
            m_codes.erase(it);
        *error = QStringLiteral("Invalid or expired code");
        return std::nullopt;
    }
    m_codes.erase(it);
    return createSession(userForEmail(email).id, deviceId);
}

// ---- Failure rules ------------------------------------------------------------------

void DevServiceState::addFailure(const FailureRule &rule)
{
    m_failures << rule;
}

void DevServiceState::clearFailures()
{
    m_failures.clear();
}

std::optional<FailureRule> DevServiceState::takeFailure(const QString &origin, const QString &method,
                                                        const QString &path)
{
    for (int i = 0; i < m_failures.size(); ++i) {
        FailureRule &rule = m_failures[i];
        if (!rule.method.isEmpty() && rule.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!rule.origin.isEmpty() && rule.origin != origin)
            continue;
        const bool prefix = rule.path.endsWith(QLatin1Char('*'));
        if (prefix ? !path.startsWith(rule.path.chopped(1)) : rule.path != path)
            continue;
        if (rule.passFirst > 0) {
            --rule.passFirst;
            return std::nullopt;
        }
        const FailureRule hit = rule;
        if (rule.times > 0 && --rule.times == 0)
            m_failures.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

// ---- Scripts ----------------------------------------------------------------------

void DevServiceState::scriptChat(const ChatScript &script)
{
    m_chatScripts << script;
}

ChatScript DevServiceState::nextChat(const QString &message)
{
    if (!m_chatScripts.isEmpty())
        return m_chatScripts.takeFirst();
    ChatScript echo;
    echo.reply = QStringLiteral("You said: ") + message;
    return echo;
}

void DevServiceState::scriptTranscription(const QString &text)
{
    m_transcriptionScripts << text;
}

QString DevServiceState::nextTranscription()
{
    return m_transcriptionScripts.isEmpty() ? defaultTranscription : m_transcriptionScripts.takeFirst();
}

QString DevServiceState::transcribeAudio(const QByteArray &pcm16le)
{
    return m_audioTranscriber ? m_audioTranscriber(pcm16le) : nextTranscription();
}

void DevServiceState::transcribeAudioLater(const QByteArray &pcm16le, std::function<void(QString)> done)
{
    if (m_laterAudioTranscriber)
        m_laterAudioTranscriber(pcm16le, std::move(done));
    else
        done(transcribeAudio(pcm16le));
}

// ---- Request record ---------------------------------------------------------------

int DevServiceState::record(const RecordedRequest &request)
{
    if (m_requests.size() >= kRecordLimit) {
        const int drop = kRecordLimit / 5;
        m_requests.remove(0, drop);
        m_droppedRequests += drop;
    }
    m_requests << request;
    return m_droppedRequests + int(m_requests.size()) - 1;
}

void DevServiceState::setRecordedStatus(int index, int status)
{
    const int at = index - m_droppedRequests;
    if (at >= 0 && at < m_requests.size())
        m_requests[at].status = status;
}

void DevServiceState::clearRequests()
{
    m_droppedRequests += int(m_requests.size());
    m_requests.clear();
}

QList<RecordedRequest> DevServiceState::requestsTo(const QString &method, const QString &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests)
        if ((method.isEmpty() || r.method == method) && r.pathWithoutQuery() == path)
            out << r;
    return out;
}

QList<QJsonObject> DevServiceState::telemetryEvents() const
{
    QList<QJsonObject> out;
    for (const RecordedRequest &r : m_requests)
        if (r.method == QLatin1String("POST") && r.pathWithoutQuery() == QLatin1String("/vantorix/telemetry"))
            out << r.json();
    return out;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QString RecordedRequest::pathWithoutQuery() const
{
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

} // namespace devservice
