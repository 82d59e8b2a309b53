#pragma once
// Carries out a matched voice shortcut: its one action or its chain of
// actions, one after another. "open_web_page", "open_app" and "create_chat"
// run here; every other type is run by the service. Never throws: each step
// ends in a result with a sentence for the user (a failed service step has
// none).
//
// Safety: an application is launched only from a desktop entry of the
// installed catalogue (never an arbitrary file a configuration names); the
// rest of the utterance never chooses an address's scheme (the one written
// before "{{context}}" is kept), and "file:" addresses are never opened.

#include "voicecommands/core/VoiceShortcutMatch.h"

#include "foundation/VoiceCommand.h"

#include <QCoroTask>

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class SystemControl;

class VoiceShortcutRunner : public QObject {
    Q_OBJECT
public:
    struct Services {
        SystemControl &system;
        // The shortcut the transcript triggers, with the rest of the utterance.
        std::function<std::optional<VoiceShortcutMatch>(const QString &)> match;
        // Runs the shortcut on the service with the transcript; throws on failure.
        std::function<QCoro::Task<VoiceCommandExecuteResult>(QString commandId, QString transcript)> runOnService;
        // Opens an address in the default browser or its scheme's handler.
        std::function<bool(const QUrl &)> openUrl;
        // The web dashboard's origin ("https://…", or the local web server's).
        std::function<QString()> webOrigin;
    };

    explicit VoiceShortcutRunner(Services services, QObject *parent = nullptr);

    // The whole transcript, as matched; none: a single service step failed.
    QCoro::Task<std::optional<VoiceCommandExecuteResult>> execute(VoiceCommand command, QString transcript);
    // The inline input's entry: the shortcut's own address with the typed context.
    QCoro::Task<VoiceCommandExecuteResult> openWebPage(VoiceCommand command, QString context);

    // Every character outside the query characters of RFC 3986 percent-encoded
    // as UTF-8 ("&" and "=" stay).
    static QString encodeForQuery(const QString &text);
    // The address with "{{context}}" replaced by the encoded context, or none
    // when it is no valid absolute URL, when the context would choose its
    // scheme, or when it is not a web page (http or https with a host).
    static std::optional<QUrl> addressWithContext(const QString &address, const QString &context);

private:
    QCoro::Task<std::optional<VoiceCommandExecuteResult>> executeAction(VoiceCommand command, VoiceCommandAction action,
                                                                        QString transcript);
    QCoro::Task<VoiceCommandExecuteResult> openWebPageAction(VoiceCommand command, VoiceCommandAction action,
                                                             QString transcript);
    QCoro::Task<VoiceCommandExecuteResult> openAppAction(VoiceCommand command, VoiceCommandAction action);
    VoiceCommandExecuteResult createChatAction(const VoiceCommand &command, const VoiceCommandAction &action,
                                               const QString &transcript);
    QString contextOf(const QString &transcript) const;

    Services m_s;
};
