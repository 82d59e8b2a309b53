#include "voicecommands/VoiceShortcutRunner.h"

#include "api/APIError.h"
#include "api/TransportError.h"
#include "foundation/FileLog.h"

#include "platform/SystemControl.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

namespace {

const QString kContextPlaceholder = QStringLiteral("{{context}}");

VoiceCommandExecuteResult shortcutResult(const VoiceCommand &command, const QString &actionType, bool success,
                                         const QString &text)
{
    return VoiceCommandExecuteResult{success, text, command.iconName, command.iconColor, actionType};
}

QString failureText(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const APIError *>(&error))
        return api->description();
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        return transport->description();
    return QString::fromUtf8(error.what());
}

// The scheme written in the address before its first placeholder, or none.
std::optional<QString> writtenScheme(const QString &address)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const qsizetype placeholder = address.indexOf(kContextPlaceholder);
    const QString before = placeholder < 0 ? address : address.left(placeholder);
    const auto m = scheme.match(before);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLower();
}

// The desktop entry a shortcut's "bundle_identifier" (a desktop entry's id,
// "org.gnome.Calculator") or "app_path" (an entry file of the catalogue) names.
std::optional<DesktopEntryApplication> resolveEntry(const QList<DesktopEntryApplication> &installed,
                                                    const QString &identifier, const QString &path)
{
    if (!identifier.isEmpty())
        for (const DesktopEntryApplication &app : installed)
            if (app.id == identifier || QFileInfo(app.entryFile).completeBaseName() == identifier
                || QFileInfo(app.entryFile).fileName() == identifier)
                return app;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const QString wanted = QFileInfo(path).canonicalFilePath();
        for (const DesktopEntryApplication &app : installed)
            if (QFileInfo(app.entryFile).canonicalFilePath() == wanted)
                return app;
    }
    return std::nullopt;
}

} // namespace

VoiceShortcutRunner::VoiceShortcutRunner(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{}

QString VoiceShortcutRunner::encodeForQuery(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,;=:@/?")));
}

std::optional<QUrl> VoiceShortcutRunner::addressWithContext(const QString &address, const QString &context)
{
    const std::optional<QString> scheme = writtenScheme(address);
    QString filled = address;
    filled.replace(kContextPlaceholder, encodeForQuery(context));
    const QUrl url(filled, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || !scheme || url.scheme().toLower() != *scheme)
        return std::nullopt;
    // A web page only: a shortcut from the service never hands the desktop
    // another scheme's handler (a terminal's, a package installer's, a file).
    const QString written = url.scheme().toLower();
    if ((written != QLatin1String("https") && written != QLatin1String("http")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString VoiceShortcutRunner::contextOf(const QString &transcript) const
{
    if (!m_s.match)
        return {};
    const std::optional<VoiceShortcutMatch> found = m_s.match(transcript);
    return found ? found->remainingText : QString();
}

QCoro::Task<std::optional<VoiceCommandExecuteResult>> VoiceShortcutRunner::execute(VoiceCommand command,
                                                                                   QString transcript)
{
    QPointer<VoiceShortcutRunner> self(this);
    const QList<VoiceCommandAction> actions = command.actions();
    verboseLog(QStringLiteral("[VoiceCommandManager] Executing command '%1' -> %2 action(s)")
                   .arg(command.triggerPhrase)
                   .arg(actions.size()));
    if (actions.size() == 1) {
        auto single = executeAction(command, actions.first(), transcript);
        const std::optional<VoiceCommandExecuteResult> result = co_await std::move(single);
        co_return result;
    }
    QStringList messages;
    std::optional<VoiceCommandExecuteResult> last;
    for (qsizetype n = 0; n < actions.size(); ++n) {
        if (!self)
            co_return std::nullopt;
        verboseLog(QStringLiteral("[VoiceCommandManager] Running action %1/%2: %3")
                       .arg(n + 1)
                       .arg(actions.size())
                       .arg(actions.at(n).actionType));
        auto step = executeAction(command, actions.at(n), transcript);
        const std::optional<VoiceCommandExecuteResult> result = co_await std::move(step);
        if (!result)
            continue;
        messages << result->result;
        last = result;
        if (!result->success) {
            verboseLog(QStringLiteral("[VoiceCommandManager] Action %1 failed, stopping chain: %2")
                           .arg(n + 1)
                           .arg(result->result));
            break;
        }
    }
    if (!last)
        co_return std::nullopt;
    const bool allDone = last->success && messages.size() == actions.size();
    co_return shortcutResult(command, QStringLiteral("multi_action"), allDone,
                             messages.join(QStringLiteral(" \u2192 ")));
}

QCoro::Task<std::optional<VoiceCommandExecuteResult>>
VoiceShortcutRunner::executeAction(VoiceCommand command, VoiceCommandAction action, QString transcript)
{
    if (action.actionType == QLatin1String("open_web_page")) {
        auto step = openWebPageAction(command, action, transcript);
        const VoiceCommandExecuteResult result = co_await std::move(step);
        co_return result;
    }
    if (action.actionType == QLatin1String("open_app")) {
        auto step = openAppAction(command, action);
        const VoiceCommandExecuteResult result = co_await std::move(step);
        co_return result;
    }
    if (action.actionType == QLatin1String("create_chat"))
        co_return createChatAction(command, action, transcript);
    // Any other type is the service's: it gets the shortcut and the transcript.
    if (!m_s.runOnService)
        co_return std::nullopt;
    try {
        auto request = m_s.runOnService(command.id, transcript);
        const VoiceCommandExecuteResult result = co_await std::move(request);
        co_return result;
    } catch (const std::exception &error) {
        verboseLog(QStringLiteral("[VoiceCommandManager] Execution failed: %1").arg(failureText(error)));
    }
    co_return std::nullopt;
}

QCoro::Task<VoiceCommandExecuteResult>
VoiceShortcutRunner::openWebPageAction(VoiceCommand command, VoiceCommandAction action, QString transcript)
{
    const QString type = action.actionType;
    const QString address = action.actionConfig.value(QStringLiteral("url"));
    if (address.isEmpty()) {
        verboseLog(QStringLiteral("[VoiceCommandManager] open_web_page: no url in action_config"));
        co_return shortcutResult(command, type, false, QStringLiteral("No URL configured"));
    }
    QString context = contextOf(transcript);
    if (address.contains(kContextPlaceholder) && !context.isEmpty() && m_s.runOnService) {
        QPointer<VoiceShortcutRunner> self(this);
        try {
            auto request = m_s.runOnService(command.id, transcript);
            const VoiceCommandExecuteResult better = co_await std::move(request);
            if (better.success && !better.result.isEmpty())
                context = better.result;
        } catch (const std::exception &error) {
            verboseLog(QStringLiteral("[VoiceCommandManager] AI context generation failed, using raw text: %1")
                           .arg(failureText(error)));
        }
        if (!self)
            co_return shortcutResult(command, type, false, QString());
    }
    if (!address.contains(kContextPlaceholder))
        context.clear();
    const std::optional<QUrl> url = addressWithContext(address, context);
    if (!url) {
        QString filled = address;
        filled.replace(kContextPlaceholder, encodeForQuery(context));
        verboseLog(QStringLiteral("[VoiceCommandManager] open_web_page: invalid URL '%1'").arg(filled));
        co_return shortcutResult(command, type, false, QStringLiteral("Invalid URL: ") + filled);
    }
    const QString shown = url->toString(QUrl::FullyEncoded);
    if (!m_s.openUrl || !m_s.openUrl(*url))
        co_return shortcutResult(command, type, false, QStringLiteral("Failed to open ") + shown);
    verboseLog(QStringLiteral("[VoiceCommandManager] Opened URL: %1").arg(shown));
    co_return shortcutResult(command, type, true, QStringLiteral("Opened ") + shown);
}

QCoro::Task<VoiceCommandExecuteResult> VoiceShortcutRunner::openWebPage(VoiceCommand command, QString context)
{
    const QString address = command.actionConfig.value(QStringLiteral("url"));
    if (address.isEmpty())
        co_return shortcutResult(command, command.actionType, false, QStringLiteral("No URL configured"));
    const std::optional<QUrl> url = addressWithContext(address, context);
    if (!url) {
        QString filled = address;
        filled.replace(kContextPlaceholder, encodeForQuery(context));
        co_return shortcutResult(command, command.actionType, false, QStringLiteral("Invalid URL: ") + filled);
    }
    const QString shown = url->toString(QUrl::FullyEncoded);
    if (!m_s.openUrl || !m_s.openUrl(*url))
        co_return shortcutResult(command, command.actionType, false, QStringLiteral("Failed to open ") + shown);
    verboseLog(QStringLiteral("[VoiceCommandManager] Opened URL with context: %1").arg(shown));
    co_return shortcutResult(command, command.actionType, true, QStringLiteral("Opened ") + shown);
}

QCoro::Task<VoiceCommandExecuteResult> VoiceShortcutRunner::openAppAction(VoiceCommand command,
                                                                          VoiceCommandAction action)
{
    const QString type = action.actionType;
    const QString identifier = action.actionConfig.value(QStringLiteral("bundle_identifier")).trimmed();
    const QString path = action.actionConfig.value(QStringLiteral("app_path")).trimmed();
    const QString name = action.actionConfig.value(QStringLiteral("app_name")).trimmed();
    if (identifier.isEmpty() && path.isEmpty())
        co_return shortcutResult(command, type, false, QStringLiteral("No app configured"));
    SystemControl *system = &m_s.system;
    struct Launch {
        std::optional<DesktopEntryApplication> entry;
        bool launched = false;
    };
    auto job = QtConcurrent::run([system, identifier, path] {
        Launch launch;
        launch.entry = resolveEntry(system->installedApplications(), identifier, path);
        if (launch.entry)
            launch.launched = system->launch(launch.entry->entryFile);
        return launch;
    });
    const Launch launch = co_await job;
    if (!launch.entry) {
        const QString label = !name.isEmpty() ? name : !identifier.isEmpty() ? identifier : path;
        verboseLog(QStringLiteral("[VoiceCommandManager] open_app: could not resolve '%1'").arg(label));
        co_return shortcutResult(command, type, false, QStringLiteral("App not found: ") + label);
    }
    const QString shownName = !name.isEmpty() ? name : launch.entry->name;
    if (!launch.launched)
        verboseLog(QStringLiteral("[VoiceCommandManager] open_app launch failed: %1").arg(launch.entry->entryFile));
    co_return shortcutResult(command, type, launch.launched,
                             (launch.launched ? QStringLiteral("Opened ") : QStringLiteral("Failed to open "))
                                 + shownName);
}

VoiceCommandExecuteResult VoiceShortcutRunner::createChatAction(const VoiceCommand &command,
                                                                const VoiceCommandAction &action,
                                                                const QString &transcript)
{
    const QString type = action.actionType;
    QString message = action.actionConfig.contains(QStringLiteral("message"))
        ? action.actionConfig.value(QStringLiteral("message"))
        : kContextPlaceholder;
    message.replace(kContextPlaceholder, contextOf(transcript));
    const QString origin = m_s.webOrigin ? m_s.webOrigin() : QString();
    const QString address = origin + QStringLiteral("/vantorix/dashboard/chat?message=") + encodeForQuery(message);
    const QUrl url(address, QUrl::StrictMode);
    if (origin.isEmpty() || !url.isValid() || url.isRelative() || url.isLocalFile()) {
        verboseLog(QStringLiteral("[VoiceCommandManager] create_chat: invalid URL '%1'").arg(address));
        return shortcutResult(command, type, false, QStringLiteral("Invalid chat URL"));
    }
    if (!m_s.openUrl || !m_s.openUrl(url))
        return shortcutResult(command, type, false, QStringLiteral("Failed to open chat"));
    verboseLog(QStringLiteral("[VoiceCommandManager] Opened chat: %1").arg(url.toString(QUrl::FullyEncoded)));
    return shortcutResult(command, type, true, QStringLiteral("Opened chat"));
}

#include "moc_VoiceShortcutRunner.cpp"
