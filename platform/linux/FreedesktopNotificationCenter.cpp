#include "platform/linux/FreedesktopNotificationCenter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// What a notification shows at most: its texts come from the service too, and
// the server lays out what it is sent.
constexpr qsizetype kNotificationTitleCharacters = 500;
constexpr qsizetype kNotificationBodyCharacters = 2000;

QString notificationTextBounded(const QString &text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype keep = most - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}
} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Heard from any sender, and acted on only from the server that showed
    // the notification: naming the service here would make Qt look its owner
    // up on the bus while the launch waits.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotificationCenter::setResponseHandler(std::function<void(const NotificationResponse &)> handler)
{
    m_handler = std::move(handler);
}

void FreedesktopNotificationCenter::setCategories(const QList<NotificationCategory> &categories)
{
    m_categories = categories;
}

void FreedesktopNotificationCenter::askServer(std::function<void(std::optional<QString> error)> answer)
{
    if (!m_bus.isConnected()) {
        answer(QStringLiteral("no session bus"));
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetServerInformation"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        if (watcher->isError())
            answer(watcher->error().message());
        else
            answer(std::nullopt);
    });
}

void FreedesktopNotificationCenter::authorizationStatus(std::function<void(Authorization)> answer)
{
    askServer([answer = std::move(answer)](std::optional<QString> error) {
        answer(error ? Authorization::NotDetermined : Authorization::Authorized);
    });
}

void FreedesktopNotificationCenter::requestAuthorization(
    std::function<void(bool granted, std::optional<QString> error)> answer)
{
    askServer([answer = std::move(answer)](std::optional<QString> error) { answer(!error, error); });
}

QStringList FreedesktopNotificationCenter::actionsFor(const QString &categoryIdentifier) const
{
    QStringList actions{NotificationResponse::defaultAction, QString()};
    for (const NotificationCategory &c : m_categories) {
        if (c.identifier != categoryIdentifier)
            continue;
        for (const NotificationAction &a : c.actions)
            if (!a.textInput)
                actions << a.identifier << a.title;
    }
    return actions;
}

QString FreedesktopNotificationCenter::escapedBody(const QString &body)
{
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void FreedesktopNotificationCenter::capabilities(std::function<void(const QStringList &)> answer)
{
    if (m_capabilities || !m_bus.isConnected()) {
        answer(m_capabilities.value_or(QStringList()));
        return;
    }
    m_capabilityWaiters.push_back(std::move(answer));
    if (m_capabilityWaiters.size() > 1)
        return; // asked already; the answer serves every waiter
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QStringList> reply = *watcher;
        const QStringList caps = reply.isError() ? QStringList() : reply.value();
        if (!reply.isError())
            m_capabilities = caps;
        for (auto &waiter : std::exchange(m_capabilityWaiters, {}))
            waiter(caps);
    });
}

void FreedesktopNotificationCenter::add(const NotificationRequest &request,
                                        std::function<void(std::optional<QString> error)> done)
{
    if (!m_bus.isConnected()) {
        if (done)
            done(QStringLiteral("no session bus"));
        return;
    }
    QPointer<FreedesktopNotificationCenter> self(this);
    capabilities([self, request, done = std::move(done)](const QStringList &caps) mutable {
        if (self)
            self->notify(request, caps, std::move(done));
        else if (done)
            done(QStringLiteral("the notification centre is gone"));
    });
}

void FreedesktopNotificationCenter::notify(const NotificationRequest &request, const QStringList &capabilities,
                                           std::function<void(std::optional<QString> error)> done)
{
    QVariantMap hints;
    if (request.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // A server that reads markup would take the service's text as markup.
    QString body = notificationTextBounded(request.body.value_or(QString()), kNotificationBodyCharacters);
    if (capabilities.contains(QStringLiteral("body-markup")))
        body = escapedBody(body);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Vantorix") << uint(0) << QStringLiteral("vantorix")
         << notificationTextBounded(request.title, kNotificationTitleCharacters) << body
         << actionsFor(request.categoryIdentifier) << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    const QVariantMap userInfo = request.userInfo;
    QPointer<FreedesktopNotificationCenter> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [self, watcher, userInfo, done = std::move(done)] {
        watcher->deleteLater();
        QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            if (done)
                done(reply.error().message());
            return;
        }
        if (self)
            self->m_shown.insert(reply.value(), {userInfo, watcher->reply().service()});
        if (done)
            done(std::nullopt);
    });
}

bool FreedesktopNotificationCenter::fromItsServer(uint id) const
{
    const auto it = m_shown.constFind(id);
    return it != m_shown.constEnd() && calledFromDBus() && message().service() == it->server;
}

void FreedesktopNotificationCenter::onActionInvoked(uint id, const QString &actionKey)
{
    if (!fromItsServer(id) || !m_handler)
        return; // another program's notification, or another client's word
    NotificationResponse response;
    response.actionIdentifier = actionKey;
    response.userInfo = m_shown.value(id).userInfo;
    m_handler(response);
}

void FreedesktopNotificationCenter::onNotificationClosed(uint id, uint)
{
    if (fromItsServer(id))
        m_shown.remove(id);
}

#include "moc_FreedesktopNotificationCenter.cpp"
