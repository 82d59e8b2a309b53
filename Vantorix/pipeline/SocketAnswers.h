#pragma once
// What the transcription socket says about the pending take: its text, a chat
// answer (with the functions it asks for), partial text, an error, or that it
// dropped. Only an answer that names the pending request while the socket's
// attempt is still open is used; a drop or an error hands the take to HTTP.

#include "pipeline/ClientTelemetry.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationRoles.h"
#include "pipeline/TakeOutcomes.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/DictationSocket.h"
#include "pipeline/PendingTranscription.h"
#include "pipeline/TakeLifecycle.h"
#include "pipeline/TakeSession.h"
#include "pipeline/TakeStatus.h"

#include <QObject>
#include <QVariantMap>
#include <optional>

class NotificationCenter;
class UserDefaults;

class SocketAnswers : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TakeSession &take;
        TakeStatus &status;
        DictationFeedback &feedback;
        ClientTelemetry &telemetry;
        DictationPreferences &preferences;
        PendingTranscription &pending;
        TakeLifecycle &lifecycle;
    };

    SocketAnswers(DictationSocket &socket, UserDefaults &defaults, NotificationCenter &notifications, Clock &clock,
                  const DictationRoles &roles, const TakeOutcomes &outcomes, Parts parts, QObject *parent = nullptr);
    ~SocketAnswers() override;

    // Installs this part as the socket's listener.
    void listen();

    bool isPendingWebSocketRequest(const std::optional<QVariantMap> &data) const;
    void handleWebSocketTranscription(const QString &text, const std::optional<QVariantMap> &data);
    void handleWebSocketChatResponse(const QString &text, const std::optional<QVariantMap> &data);
    void handleWebSocketPartial(const QString &text, const std::optional<QVariantMap> &data);
    void handleSocketDropDuringCapture();
    void handleWebSocketError(const QString &message, const std::optional<QVariantMap> &data);

private:
    DictationSocket &m_socket;
    UserDefaults &m_defaults;
    NotificationCenter &m_notifications;
    Clock &m_clock;
    const DictationRoles &m_roles;
    const TakeOutcomes &m_outcomes;
    Parts m_p;
};
