// The endpoint families over structuredRequest(), and the operations that send
// their own requests (account deletion, transcription history and deletion).
#include "api/APIService.h"

#include "api/APILogging.h"
#include "api/AccountDeleteError.h"
#include "api/TranscriptionDeleteError.h"
#include "analytics/core/TestedTypingWPM.h"
#include "analytics/core/DailyProductivityDate.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/StrictJson.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>
#include <QCoreApplication>

namespace {

template<class T>
T decode(const QByteArray &body)
{
    return T::fromJson(json::parseObject(body));
}

QString seg(const QString &id)
{
    return APIService::pathSegment(id);
}

} // namespace

QCoro::Task<QByteArray> APIService::getJson(QString path)
{
    co_return co_await structuredRequest(path, QString::fromLatin1("GET"));
}

QCoro::Task<QByteArray> APIService::sendJson(QString path, QString method, QJsonObject body)
{
    co_return co_await structuredRequest(path, method, json::compact(body));
}

// ---- Contacts ------------------------------------------------------------------------

QCoro::Task<ContactSyncResponse> APIService::uploadContacts(QList<ContactInfo> contacts,
                                                            std::optional<QString> deviceID)
{
    QJsonArray items;
    for (const ContactInfo &c : contacts) {
        const QString phone = c.phoneNumber.trimmed();
        if (phone.isEmpty())
            continue;
        QJsonObject o{{"first_name", c.firstName}, {"phone_number", phone}};
        if (!c.lastName.isEmpty())
            o.insert("last_name", c.lastName);
        if (!c.organizationName.isEmpty())
            o.insert("organization_name", c.organizationName);
        items.append(o);
    }
    const QString device = deviceID.value_or(m_s.session.deviceID());
    // One request for a small set (also an empty one), else one per batch; the
    // answer adds the batches' counts and succeeds only when every batch did.
    // A batch the service took on an earlier try of the same set is not sent
    // again: its earlier answer counts.
    ContactSyncResponse all{true, 0, 0, 0};
    qsizetype from = 0;
    qsizetype alreadyTaken = 0;
    do {
        QJsonArray batch;
        for (qsizetype i = from; i < std::min<qsizetype>(items.size(), from + kContactsPerUpload); ++i)
            batch.append(items.at(i));
        from += kContactsPerUpload;
        const QJsonObject body{{"device_id", device}, {"contacts", batch}};
        // The account is part of what was taken: another account's sync sends all.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(m_s.settings().string(foundationsettings::kConnectedUserId.name).value_or(QString()).toUtf8());
        hash.addData(QByteArrayView("\n"));
        hash.addData(json::compact(body));
        const QByteArray digest = hash.result();
        ContactSyncResponse part;
        if (const auto taken = m_contactBatchesTaken.constFind(digest); taken != m_contactBatchesTaken.cend()) {
            part = *taken;
            ++alreadyTaken;
        } else {
            const QByteArray answer = co_await sendJson(QString::fromLatin1("/vantorix/contacts/batch-upload"),
                                                        QString::fromLatin1("POST"), body);
            part = decode<ContactSyncResponse>(answer);
            if (part.success) {
                // Bounded: the batches of a few sets that keep failing part way.
                if (m_contactBatchesTaken.size() >= kMostRememberedContactBatches)
                    m_contactBatchesTaken.clear();
                m_contactBatchesTaken.insert(digest, part);
            }
        }
        all.success = all.success && part.success;
        all.uploaded += part.uploaded;
        all.skipped += part.skipped;
        all.total += part.total;
    } while (from < items.size());
    if (alreadyTaken > 0)
        verboseLog(QString::fromLatin1("[APIService] Contacts upload: %1 batch(es) taken earlier were not sent again")
                       .arg(alreadyTaken));
    if (all.success)
        m_contactBatchesTaken.clear();
    co_return all;
}

// ---- User profile and account ------------------------------------------------------------

void APIService::cacheConnectedUser(const UserProfile &profile)
{
    UserDefaults &d = m_s.settings();
    {
        UserDefaults::Batch batch(d);
        d.setString(foundationsettings::kConnectedUserId.name, profile.id);
        d.setString(foundationsettings::kConnectedUserEmail.name, profile.email);
        d.setBool(foundationsettings::kIsConnectedToWebapp.name, true);
    }
    m_s.session.clearLegacyAccessTokens();
    if (profile.tested_typing_wpm && *profile.tested_typing_wpm > 0)
        saveTestedTypingWPM(int(*profile.tested_typing_wpm), d);
    // The names and photo go to whoever keeps them (the account profile
    // store), on the main thread.
    QMetaObject::invokeMethod(
        this, [this, copy = profile] { Q_EMIT profileReceived(copy); }, Qt::QueuedConnection);
    d.synchronize();
}

QCoro::Task<UserProfile> APIService::fetchUserProfile()
{
    const QByteArray body = co_await getJson(QString::fromLatin1("/vantorix/user/me"));
    const UserProfile profile = decode<UserProfile>(body);
    cacheConnectedUser(profile);
    co_return profile;
}

QCoro::Task<UserProfile> APIService::updateTypingSpeed(int wpm)
{
    if (wpm < 1)
        throw APIError::invalidResponse();
    QJsonObject request;
    request.insert(QString::fromLatin1("tested_typing_wpm"), wpm);
    const QByteArray body = co_await sendJson(QString::fromLatin1("/vantorix/user/me"), QString::fromLatin1("PUT"),
                                              request);
    const UserProfile profile = decode<UserProfile>(body);
    cacheConnectedUser(profile);
    co_return profile;
}

QCoro::Task<QString> APIService::currentUserID()
{
    const auto stored = m_s.settings().string(foundationsettings::kConnectedUserId.name);
    if (stored && !stored->isEmpty())
        co_return *stored;
    const UserProfile profile = co_await fetchUserProfile();
    co_return profile.id;
}

QCoro::Task<bool> APIService::deleteAccount(QString confirm, bool isRetry)
{
    QNetworkRequest request = authorizedRequest(QString::fromLatin1("/vantorix/account"),
                                                QString::fromLatin1("DELETE"));
    request.setRawHeader("Content-Type", "application/json");
    QJsonObject payload;
    payload.insert(QString::fromLatin1("confirm"), confirm);
    const QByteArray method("DELETE");
    const HttpReply reply = co_await send(request, method, json::compact(payload));
    if (reply.status < 0)
        throw APIError::invalidResponse();
    const auto object = json::tryParseObject(reply.body);
    if (reply.status >= 200 && reply.status <= 299)
        co_return json::stringMember(object, QString::fromLatin1("account")) == QString::fromLatin1("kept");
    if (!isRetry && (reply.status == 401 || reply.status == 403)) {
        const bool renewed = co_await refreshTokenIfNeeded(reply.status, QString::fromLatin1("deleting the account"));
        if (renewed)
            co_return co_await deleteAccount(confirm, true);
    }
    verboseLog(QString::fromLatin1("[APIService] Deleting the account failed with status %1").arg(reply.status));
    switch (reply.status) {
    case 409:
        if (json::stringMember(object, QString::fromLatin1("code")) == QString::fromLatin1("paid_plan"))
            throw AccountDeleteError(AccountDeleteError::Case::paidPlan);
        throw APIError::httpError(409);
    case 405:
        throw AccountDeleteError(AccountDeleteError::Case::notAvailable);
    case 404:
        if (json::stringMember(object, QString::fromLatin1("error")) == QString::fromLatin1("Account not found"))
            co_return false;
        throw AccountDeleteError(AccountDeleteError::Case::notAvailable);
    default:
        throw APIError::httpError(reply.status);
    }
}

// ---- Voice commands ----------------------------------------------------------------------

QCoro::Task<QList<VoiceCommand>> APIService::fetchVoiceCommands()
{
    co_return decode<VoiceCommandsResponse>(co_await getJson(QString::fromLatin1("/vantorix/commands"))).commands;
}

QCoro::Task<QList<ActionCatalogEntry>> APIService::fetchActionsCatalog()
{
    co_return decode<ActionsCatalogResponse>(co_await getJson(QString::fromLatin1("/vantorix/commands/actions")))
        .actions;
}

QCoro::Task<VoiceCommand> APIService::createVoiceCommand(VoiceCommandCreateInput input)
{
    const QByteArray body = co_await sendJson(QString::fromLatin1("/vantorix/commands"), QString::fromLatin1("POST"),
                                              voiceCommandCreateBody(input));
    co_return decode<SingleVoiceCommandResponse>(body).command;
}

QCoro::Task<VoiceCommand> APIService::updateVoiceCommand(QString id, VoiceCommandUpdateInput input)
{
    const QString path = QString::fromLatin1("/vantorix/commands/") + seg(id);
    const QByteArray body = co_await sendJson(path, QString::fromLatin1("PUT"), voiceCommandUpdateBody(input));
    co_return decode<SingleVoiceCommandResponse>(body).command;
}

QCoro::Task<void> APIService::deleteVoiceCommand(QString id)
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/commands/") + seg(id), QString::fromLatin1("DELETE"));
}

QCoro::Task<VoiceCommandExecuteResult> APIService::executeVoiceCommand(QString commandID, QString transcribedText)
{
    QJsonObject request;
    request.insert(QString::fromLatin1("command_id"), commandID);
    request.insert(QString::fromLatin1("transcribed_text"), transcribedText);
    const QByteArray body = co_await sendJson(QString::fromLatin1("/vantorix/commands/execute"),
                                              QString::fromLatin1("POST"), request);
    co_return decode<VoiceCommandExecuteResult>(body);
}

// ---- Contexts, usage and plans ---------------------------------------------------------------

QCoro::Task<VantorixContexts> APIService::fetchContexts()
{
    co_return decode<VantorixContexts>(co_await getJson(QString::fromLatin1("/vantorix/contexts")));
}

QCoro::Task<VantorixUsageStatus> APIService::fetchUsageStatus()
{
    const QString path = QString::fromLatin1("/vantorix/user/") + seg(m_s.session.deviceID())
        + QString::fromLatin1("/status");
    co_return decode<VantorixUsageStatus>(co_await getJson(path));
}

QCoro::Task<VantorixSubscription> APIService::fetchSubscription()
{
    co_return decode<VantorixSubscription>(co_await getJson(QString::fromLatin1("/vantorix/subscription")));
}

QCoro::Task<QList<VantorixPlanPrice>> APIService::fetchPlans()
{
    co_return decode<VantorixPlansResponse>(co_await getJson(QString::fromLatin1("/vantorix/plans"))).plans;
}

// ---- Dictionary ---------------------------------------------------------------------------------

QCoro::Task<QList<DictionaryEntryResponse>> APIService::fetchDictionaryWords()
{
    const DictionaryResponse r = decode<DictionaryResponse>(co_await getJson(QString::fromLatin1("/vantorix/words")));
    if (r.entries)
        co_return *r.entries;
    co_return r.words.value_or(QList<DictionaryEntryResponse>());
}

QCoro::Task<DictionaryEntryResponse> APIService::createDictionaryWord(QString word, QString definition,
                                                                      std::optional<QString> shortcut)
{
    QJsonObject body{{"word", word}, {"definition", definition}};
    if (shortcut && !shortcut->isEmpty())
        body.insert("shortcut", *shortcut);
    const QByteArray answer = co_await sendJson(QString::fromLatin1("/vantorix/words"), QString::fromLatin1("POST"),
                                                body);
    co_return decode<CreateResponse>(answer).word;
}

QCoro::Task<DictionaryEntryResponse> APIService::updateDictionaryWord(QString id, QString word, QString definition,
                                                                      std::optional<QString> shortcut)
{
    // The change replaces the whole entry: a word sent without a shortcut has none
    // afterwards. An empty shortcut is left out exactly like a missing one.
    QJsonObject body{{"word", word}, {"definition", definition}};
    if (shortcut && !shortcut->isEmpty())
        body.insert("shortcut", *shortcut);
    const QByteArray answer = co_await sendJson(QString::fromLatin1("/vantorix/words/") + seg(id),
                                                QString::fromLatin1("PUT"), body);
    co_return decode<UpdateResponse>(answer).word;
}

QCoro::Task<void> APIService::deleteDictionaryWord(QString id)
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/words/") + seg(id), QString::fromLatin1("DELETE"));
}

// ---- Dashboard, analytics and coach -----------------------------------------------------------------

QCoro::Task<DashboardStatsResponse> APIService::fetchDashboardStats()
{
    const auto stats = decode<DashboardStatsResponse>(
        co_await getJson(QString::fromLatin1("/vantorix/dashboard/stats")));
    if (stats.tested_typing_wpm && *stats.tested_typing_wpm >= 1)
        saveTestedTypingWPM(int(*stats.tested_typing_wpm), m_s.settings());
    co_return stats;
}

static QString dailyPath(int days)
{
    return QString::fromLatin1("/vantorix/analytics/daily?days=") + QString::number(days);
}

QCoro::Task<QList<DailyProductivityPoint>> APIService::fetchDailyProductivity(int days)
{
    // A point a day asked for, whatever the answer holds (no count: the most a list keeps).
    const auto r = DailyProductivityResponse::fromJson(json::parseObject(co_await getJson(dailyPath(days))),
                                                       days > 0 ? days : kMostListedRecords);
    QList<DailyProductivityPoint> points;
    for (const auto &p : r.points) {
        const auto date = parseDailyProductivityDate(p.date);
        if (!date)
            continue;
        points.append(DailyProductivityPoint{*date, p.words, p.time_saved});
    }
    co_return points;
}

QCoro::Task<QList<DailyProductivityResponse::App>> APIService::fetchAppUsage(int days)
{
    const auto r = decode<DailyProductivityResponse>(co_await getJson(dailyPath(days)));
    co_return r.apps.value_or(QList<DailyProductivityResponse::App>());
}

QCoro::Task<std::optional<qint64>> APIService::fetchTotalTakes(int days)
{
    const auto r = decode<DailyProductivityResponse>(co_await getJson(dailyPath(days)));
    if (!r.apps)
        co_return std::nullopt;
    qint64 total = 0;
    for (const auto &app : *r.apps)
        total += app.takes;
    co_return total;
}

QCoro::Task<CoachResponse> APIService::fetchCoach()
{
    co_return decode<CoachResponse>(co_await getJson(QString::fromLatin1("/vantorix/coach")));
}

QCoro::Task<CoachResponse> APIService::rebuildCoach()
{
    co_return decode<CoachResponse>(
        co_await structuredRequest(QString::fromLatin1("/vantorix/coach/rebuild"), QString::fromLatin1("POST")));
}

QCoro::Task<CoachResponse> APIService::setCoachEnabled(bool enabled)
{
    QJsonObject request;
    request.insert(QString::fromLatin1("enabled"), enabled);
    co_return decode<CoachResponse>(
        co_await sendJson(QString::fromLatin1("/vantorix/coach"), QString::fromLatin1("PUT"), request));
}

// ---- Transcription history -------------------------------------------------------------------------

QCoro::Task<TranscriptionHistoryResponse>
APIService::fetchTranscriptionHistory(int limit, int offset, std::optional<QString> platform, bool isRetry)
{
    const auto token = m_s.credentials.loadAccessToken();
    if (!token || token->isEmpty())
        throw APIError::authenticationRequired();
    if (!hasConnectedSession())
        throw APIError::authenticationRequired();
    const QString userID = co_await currentUserID();

    QString address = apiOrigin() + QString::fromLatin1("/vantorix/transcriptions/history/") + seg(userID)
        + QString::fromLatin1("?limit=") + QString::number(limit) + QString::fromLatin1("&offset=")
        + QString::number(offset);
    if (platform)
        address += QString::fromLatin1("&platform=") + queryValue(*platform);
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !isAllowedOrigin(url))
        throw APIError::invalidURL();
    QNetworkRequest request(url);
    request.setTransferTimeout(kRequestTimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

    const HttpReply reply = co_await send(request, "GET", std::nullopt);
    const int status = reply.status < 0 ? 0 : reply.status;
    if (status == 200) // what was asked for, whatever the answer holds
        co_return TranscriptionHistoryResponse::fromJson(json::parseObject(reply.body), limit > 0 ? limit : -1);
    if (!isRetry && (status == 401 || status == 403)) {
        const bool renewed = co_await refreshTokenIfNeeded(status, QString::fromLatin1("loading transcription history"),
                                                           *token);
        if (renewed)
            co_return co_await fetchTranscriptionHistory(limit, offset, platform, true);
    }
    throw APIError::httpError(status);
}

QCoro::Task<std::optional<QUrl>> APIService::fetchTranscriptionAudioURL(QString id)
{
    QByteArray body;
    try {
        body = co_await getJson(QString::fromLatin1("/vantorix/transcriptions/") + seg(id)
                                + QString::fromLatin1("/audio-url"));
    } catch (...) {
        co_return std::nullopt;
    }
    const auto url = json::stringMember(json::tryParseObject(body), QString::fromLatin1("url"));
    if (!url)
        co_return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // Only a web address is played; anything else from the service is ignored.
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;
    co_return parsed;
}

QCoro::Task<void> APIService::deleteTranscription(QString id, bool isRetry)
{
    QNetworkRequest request = authorizedRequest(QString::fromLatin1("/vantorix/transcriptions/") + seg(id),
                                                QString::fromLatin1("DELETE"));
    const HttpReply reply = co_await send(request, "DELETE", std::nullopt);
    if (reply.status < 0)
        throw APIError::invalidResponse();
    if (reply.status >= 200 && reply.status <= 299)
        co_return;
    if (!isRetry && (reply.status == 401 || reply.status == 403)) {
        const QByteArray auth = request.rawHeader("Authorization");
        const bool renewed = co_await refreshTokenIfNeeded(
            reply.status, QString::fromLatin1("deleting a transcription"), QString::fromUtf8(auth.mid(7)));
        if (renewed) {
            co_await deleteTranscription(id, true);
            co_return;
        }
    }
    verboseLog(
        QString::fromLatin1("[APIService] Deleting transcription %1 failed with status %2").arg(id).arg(reply.status));
    if (reply.status != 404 && reply.status != 405)
        throw APIError::httpError(reply.status);
    if (reply.status == 404
        && json::stringMember(json::tryParseObject(reply.body), QString::fromLatin1("error"))
            == QString::fromLatin1("Transcription not found"))
        co_return;
    throw TranscriptionDeleteError(TranscriptionDeleteError::Case::notAvailable);
}

// ---- Time tracking ----------------------------------------------------------------------------------------

QCoro::Task<TimeSettingsResponse> APIService::fetchTimeSettings()
{
    co_return decode<TimeSettingsResponse>(co_await getJson(QString::fromLatin1("/vantorix/time/settings")));
}

QCoro::Task<TimeUploadResponse> APIService::uploadTimeSessions(QByteArray body)
{
    co_return decode<TimeUploadResponse>(
        co_await structuredRequest(QString::fromLatin1("/vantorix/time/sessions"), QString::fromLatin1("POST"), body));
}

QCoro::Task<TimeRangeResponse> APIService::fetchTimeRange(QString from, QString to)
{
    const QString path = QString::fromLatin1("/vantorix/time/range?from=") + queryValue(from)
        + QString::fromLatin1("&to=") + queryValue(to);
    co_return decode<TimeRangeResponse>(co_await getJson(path));
}

QCoro::Task<TimeDayResponse> APIService::fetchTimeDay(QString day)
{
    co_return decode<TimeDayResponse>(
        co_await getJson(QString::fromLatin1("/vantorix/time/day?day=") + queryValue(day)));
}

QCoro::Task<TimeSettingsResponse> APIService::updateTimeSettings(QJsonObject change)
{
    const QByteArray body = QJsonDocument(change).toJson(QJsonDocument::Compact);
    co_return decode<TimeSettingsResponse>(
        co_await structuredRequest(QString::fromLatin1("/vantorix/time/settings"), QString::fromLatin1("PUT"), body));
}

QCoro::Task<void> APIService::deleteTimeData()
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/time/data"), QString::fromLatin1("DELETE"), {});
}

// ---- Lists ----------------------------------------------------------------------------------------------------

QCoro::Task<QList<VantorixList>> APIService::fetchLists()
{
    co_return decode<ListsResponse>(co_await getJson(QString::fromLatin1("/vantorix/lists"))).lists;
}

QCoro::Task<VantorixList> APIService::createList(QString title, std::optional<QString> color,
                                                 std::optional<QString> icon)
{
    QJsonObject body{{"title", title}};
    json::putOptional(body, QStringLiteral("color"), color);
    json::putOptional(body, QStringLiteral("icon"), icon);
    co_return decode<SingleListResponse>(
        co_await sendJson(QString::fromLatin1("/vantorix/lists"), QString::fromLatin1("POST"), body))
        .list;
}

QCoro::Task<VantorixList> APIService::updateList(QString id, std::optional<QString> title, std::optional<QString> color,
                                                 std::optional<QString> icon)
{
    QJsonObject body;
    json::putOptional(body, QStringLiteral("title"), title);
    json::putOptional(body, QStringLiteral("color"), color);
    json::putOptional(body, QStringLiteral("icon"), icon);
    co_return decode<SingleListResponse>(
        co_await sendJson(QString::fromLatin1("/vantorix/lists/") + seg(id), QString::fromLatin1("PUT"), body))
        .list;
}

QCoro::Task<void> APIService::deleteList(QString id)
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/lists/") + seg(id), QString::fromLatin1("DELETE"));
}

QCoro::Task<QList<VantorixListItem>> APIService::fetchListItems(QString listID)
{
    const QString path = QString::fromLatin1("/vantorix/lists/") + seg(listID) + QString::fromLatin1("/items");
    co_return decode<ListItemsResponse>(co_await getJson(path)).items;
}

QCoro::Task<VantorixListItem> APIService::createListItem(QString listID, QString content,
                                                         std::optional<QString> dueDate, std::optional<QString> notes)
{
    QJsonObject body{{"content", content}};
    json::putOptional(body, QStringLiteral("due_date"), dueDate);
    json::putOptional(body, QStringLiteral("notes"), notes);
    const QString path = QString::fromLatin1("/vantorix/lists/") + seg(listID) + QString::fromLatin1("/items");
    co_return decode<SingleListItemResponse>(co_await sendJson(path, QString::fromLatin1("POST"), body)).item;
}

QCoro::Task<void> APIService::deleteListItem(QString listID, QString itemID)
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/lists/") + seg(listID) + QString::fromLatin1("/items/")
                                   + seg(itemID),
                               QString::fromLatin1("DELETE"));
}

QCoro::Task<VantorixListItem> APIService::setListItemCompleted(QString listID, QString itemID, bool completed)
{
    const QString path = QString::fromLatin1("/vantorix/lists/") + seg(listID) + QString::fromLatin1("/items/")
        + seg(itemID);
    const QJsonObject body{{"is_completed", completed}};
    co_return decode<SingleListItemResponse>(co_await sendJson(path, QString::fromLatin1("PUT"), body)).item;
}

// ---- Playbooks --------------------------------------------------------------------------------------------------

QCoro::Task<QList<VantorixPlaybook>> APIService::fetchPlaybooks()
{
    co_return decode<PlaybooksResponse>(co_await getJson(QString::fromLatin1("/vantorix/playbooks"))).playbooks;
}

QCoro::Task<VantorixPlaybook> APIService::fetchPlaybook(QString id)
{
    co_return decode<SinglePlaybookResponse>(co_await getJson(QString::fromLatin1("/vantorix/playbooks/") + seg(id)))
        .playbook;
}

static QJsonObject playbookBody(const std::optional<QString> &name, const std::optional<QString> &description,
                                const std::optional<QString> &systemPrompt,
                                const std::optional<QStringList> &triggerPhrases)
{
    QJsonObject body;
    json::putOptional(body, QStringLiteral("name"), name);
    json::putOptional(body, QStringLiteral("description"), description);
    json::putOptional(body, QStringLiteral("system_prompt"), systemPrompt);
    if (triggerPhrases)
        body.insert("trigger_phrases", QJsonArray::fromStringList(*triggerPhrases));
    return body;
}

QCoro::Task<VantorixPlaybook> APIService::createPlaybook(QString name, std::optional<QString> description,
                                                         std::optional<QString> systemPrompt,
                                                         std::optional<QStringList> triggerPhrases)
{
    const QJsonObject body = playbookBody(name, description, systemPrompt, triggerPhrases);
    co_return decode<SinglePlaybookResponse>(
        co_await sendJson(QString::fromLatin1("/vantorix/playbooks"), QString::fromLatin1("POST"), body))
        .playbook;
}

QCoro::Task<VantorixPlaybook> APIService::updatePlaybook(QString id, std::optional<QString> name,
                                                         std::optional<QString> description,
                                                         std::optional<QString> systemPrompt,
                                                         std::optional<QStringList> triggerPhrases)
{
    const QJsonObject body = playbookBody(name, description, systemPrompt, triggerPhrases);
    co_return decode<SinglePlaybookResponse>(
        co_await sendJson(QString::fromLatin1("/vantorix/playbooks/") + seg(id), QString::fromLatin1("PUT"), body))
        .playbook;
}

QCoro::Task<void> APIService::deletePlaybook(QString id)
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/playbooks/") + seg(id), QString::fromLatin1("DELETE"));
}

QCoro::Task<VantorixPlaybookExample> APIService::addPlaybookExample(QString playbookID, QString input, QString output)
{
    const QString path = QString::fromLatin1("/vantorix/playbooks/") + seg(playbookID)
        + QString::fromLatin1("/examples");
    QJsonObject request;
    request.insert(QString::fromLatin1("input"), input);
    request.insert(QString::fromLatin1("output"), output);
    co_return decode<PlaybookExampleResponse>(co_await sendJson(path, QString::fromLatin1("POST"), request)).example;
}

QCoro::Task<VantorixPlaybookExample> APIService::updatePlaybookExample(QString playbookID, QString exampleID,
                                                                       std::optional<QString> input,
                                                                       std::optional<QString> output)
{
    QJsonObject body;
    json::putOptional(body, QStringLiteral("input"), input);
    json::putOptional(body, QStringLiteral("output"), output);
    const QString path = QString::fromLatin1("/vantorix/playbooks/") + seg(playbookID)
        + QString::fromLatin1("/examples/") + seg(exampleID);
    co_return decode<PlaybookExampleResponse>(co_await sendJson(path, QString::fromLatin1("PUT"), body)).example;
}

QCoro::Task<void> APIService::deletePlaybookExample(QString playbookID, QString exampleID)
{
    co_await structuredRequest(QString::fromLatin1("/vantorix/playbooks/") + seg(playbookID)
                                   + QString::fromLatin1("/examples/") + seg(exampleID),
                               QString::fromLatin1("DELETE"));
}
