#include "agent/core/NotificationService.h"
#include "agent/core/AgentSettings.h"

#include "api/APIService.h"

#include "foundation/FileLog.h"

#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>

namespace {

QString log(const QString &text)
{
    return QStringLiteral("[NotificationService] ") + text;
}

// A string member, trimmed; none when missing, of another type or blank.
std::optional<QString> trimmedString(const QVariantMap &m, const QString &key)
{
    const QVariant v = m.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

} // namespace

NotificationService::NotificationService(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    if (!m_s.makeUUID)
        m_s.makeUUID = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
}

QList<NotificationCategory> NotificationService::categories()
{
    NotificationAction approve{QStringLiteral("VX_APPROVE"), QStringLiteral("Approve"), false, false, {}, {}};
    NotificationAction reject{QStringLiteral("VX_REJECT"), QStringLiteral("Reject"), true, false, {}, {}};
    NotificationAction reply{QStringLiteral("VX_TEXT"),
                             QStringLiteral("Reply"),
                             false,
                             true,
                             QStringLiteral("Send"),
                             QString::fromUtf8("Type your response…")};
    return {{QStringLiteral("VX_NOTIFY"), {}},
            {QStringLiteral("VX_HITL_APPROVE_REJECT"), {approve, reject}},
            {QStringLiteral("VX_HITL_TEXT"), {reply}}};
}

void NotificationService::configure()
{
    QPointer<NotificationService> self(this);
    m_s.center.setResponseHandler([self](const NotificationResponse &response) {
        if (self)
            self->handleNotificationResponse(response);
    });
    m_s.center.setCategories(categories());
    m_s.center.authorizationStatus([self](UserNotificationCenter::Authorization status) {
        if (!self)
            return;
        switch (status) {
        case UserNotificationCenter::Authorization::Denied:
            self->showNotificationSettingsNudge();
            break;
        case UserNotificationCenter::Authorization::NotDetermined:
            self->m_s.center.requestAuthorization([](bool granted, std::optional<QString> error) {
                if (error)
                    // The session has no notification server, or it refused us.
                    verboseLog(log(QStringLiteral("Desktop notifications unavailable here (%1)").arg(*error)));
                else
                    verboseLog(log(QStringLiteral("Notification permission granted: %1")
                                       .arg(granted ? QStringLiteral("yes") : QStringLiteral("no"))));
            });
            break;
        case UserNotificationCenter::Authorization::Authorized:
            break;
        }
    });
}

void NotificationService::showNotificationSettingsNudge()
{
    if (m_s.defaults.boolValue(agentsettings::kNotificationNudgeShown.name))
        return;
    settings::write(m_s.defaults, agentsettings::kNotificationNudgeShown, true); // once, whatever the user answers
    if (m_s.showNotificationsOffAlert)
        m_s.showNotificationsOffAlert();
    else
        verboseLog(log(QStringLiteral("notifications-off alert: not available")));
}

void NotificationService::showServerNotification(const QVariantMap &message)
{
    NotificationRequest request;
    request.title = trimmedString(message, QStringLiteral("title")).value_or(QStringLiteral("Vantorix"));
    const QVariant body = message.value(QStringLiteral("body"));
    if (body.typeId() == QMetaType::QString && !body.toString().isEmpty())
        request.body = body.toString();
    request.categoryIdentifier = QStringLiteral("VX_NOTIFY");
    request.userInfo.insert(QStringLiteral("vx_kind"), QStringLiteral("notification"));
    if (const auto url = trimmedString(message, QStringLiteral("url")))
        request.userInfo.insert(QStringLiteral("url"), *url);
    request.identifier = QStringLiteral("vx_notify_") + m_s.makeUUID();
    m_s.center.add(request, [](std::optional<QString> error) {
        if (error)
            verboseLog(log(QStringLiteral("Failed to post notification: %1").arg(*error)));
    });
}

bool NotificationService::isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool NotificationService::isAnswerAddress(const QUrl &url)
{
    // https anywhere, http only to this machine: the service's own rule.
    return APIService::isAllowedOrigin(url);
}

void NotificationService::handleNotificationResponse(const NotificationResponse &response)
{
    const QString kind = response.userInfo.value(QStringLiteral("vx_kind")).toString();
    const bool click = response.actionIdentifier == NotificationResponse::defaultAction;
    if (kind == QLatin1String("notification")) {
        if (!click)
            return;
        const QVariant link = response.userInfo.value(QStringLiteral("url"));
        if (link.typeId() != QMetaType::QString)
            return;
        const QUrl url(link.toString(), QUrl::StrictMode);
        if (!isOpenableLink(url)) {
            verboseLog(log(QStringLiteral("Not opening a notification link that is not http(s)")));
            return;
        }
        if (m_s.openUrl)
            m_s.openUrl(url);
        return;
    }
    if (kind != QLatin1String("hitl"))
        return;
    const QVariant token = response.userInfo.value(QStringLiteral("token"));
    const QVariant respondURL = response.userInfo.value(QStringLiteral("respond_url"));
    if (token.typeId() != QMetaType::QString || respondURL.typeId() != QMetaType::QString)
        return;
    const QString action = response.actionIdentifier;
    if (click) {
        if (m_s.activateApplication)
            m_s.activateApplication();
        return;
    }
    if (action == QLatin1String("VX_APPROVE")) {
        sendHitlResponse(respondURL.toString(), token.toString(), QStringLiteral("approve"), std::nullopt,
                         std::nullopt);
    } else if (action == QLatin1String("VX_REJECT")) {
        sendHitlResponse(respondURL.toString(), token.toString(), QStringLiteral("reject"), std::nullopt, std::nullopt);
    } else if (action == QLatin1String("VX_TEXT")) {
        sendHitlResponse(respondURL.toString(), token.toString(), QStringLiteral("text"), std::nullopt,
                         response.userText);
    } else if (action.startsWith(QLatin1String("opt:"))) {
        bool ok = false;
        const QString digits = action.mid(4);
        const int index = digits.toInt(&ok);
        const QVariant options = response.userInfo.value(QStringLiteral("options"));
        if (!ok || digits.isEmpty()
            || (options.typeId() != QMetaType::QVariantList && options.typeId() != QMetaType::QStringList))
            return;
        const QVariantList list = options.toList();
        for (const QVariant &o : list)
            if (o.typeId() != QMetaType::QString)
                return;
        if (index < 0 || index >= list.size())
            return;
        sendHitlResponse(respondURL.toString(), token.toString(), QStringLiteral("option"), list.at(index).toString(),
                         std::nullopt);
    }
}

QString NotificationService::defaultRespondURL() const
{
    const QString origin = m_s.webOrigin ? m_s.webOrigin() : QString();
    return origin + QStringLiteral("/api/vantorix/workflows/runs/resume");
}

void NotificationService::handleHitlPrompt(const QVariantMap &message)
{
    const std::optional<ApprovalPrompt> prompt = ApprovalPrompt::fromMessage(message, QString());
    if (!prompt) {
        verboseLog(log(QString::fromUtf8("hitl_prompt missing token — ignoring")));
        return;
    }
    ApprovalPrompt p = *prompt;
    if (p.respondURL.isEmpty())
        p.respondURL = defaultRespondURL();
    if (showCard(p) && m_s.playAlertSound)
        m_s.playAlertSound();
}

bool NotificationService::showCard(const ApprovalPrompt &prompt)
{
    if (!m_s.cards) {
        verboseLog(log(QStringLiteral("approval card: not available")));
        return false;
    }
    const quint64 number = ++m_prompt;
    QPointer<NotificationService> self(this);
    m_s.cards->show(
        prompt,
        [self, prompt, number](const ApprovalCards::Decision &d) {
            if (!self)
                return;
            // A failed answer brings the card back, unless a newer prompt took its place.
            self->sendHitlResponse(prompt.respondURL, prompt.token, d.kind, d.choice, d.text, [self, prompt, number] {
                if (!self || self->m_prompt != number)
                    return;
                ApprovalPrompt again = prompt;
                again.error = kAnswerFailed;
                self->showCard(again);
            });
            if (self->m_prompt == number)
                self->closeHitlPanel();
        },
        [self, number] {
            if (self && self->m_prompt == number)
                self->closeHitlPanel();
        });
    return true;
}

void NotificationService::closeHitlPanel()
{
    if (m_s.cards)
        m_s.cards->close();
}

void NotificationService::sendHitlResponse(const QString &respondURL, const QString &token, const QString &kind,
                                           const std::optional<QString> &choice, const std::optional<QString> &text,
                                           std::function<void()> failed)
{
    const QUrl url(respondURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        verboseLog(log(QStringLiteral("Invalid respond_url: %1").arg(respondURL)));
        return;
    }
    // The body carries the approval's token: it goes out only encrypted, or to this machine.
    if (!isAnswerAddress(url)) {
        verboseLog(log(QStringLiteral("Not sending an answer to an address that is not https: %1").arg(respondURL)));
        return;
    }
    QJsonObject body{{QStringLiteral("token"), token}, {QStringLiteral("kind"), kind}};
    if (choice)
        body.insert(QStringLiteral("choice"), *choice);
    if (text)
        body.insert(QStringLiteral("text"), *text);
    if (!m_s.post) {
        verboseLog(log(QStringLiteral("HITL response: not available")));
        return;
    }
    m_s.post(url, QJsonDocument(body).toJson(QJsonDocument::Compact),
             [kind, failed = std::move(failed)](int status, const QString &error) {
                 if (!error.isEmpty())
                     verboseLog(log(QStringLiteral("HITL response POST failed: %1").arg(error)));
                 else
                     verboseLog(log(QString::fromUtf8("HITL response (%1) → HTTP %2").arg(kind).arg(status)));
                 if ((!error.isEmpty() || status < 200 || status > 299) && failed)
                     failed();
             });
}

#include "moc_NotificationService.cpp"
