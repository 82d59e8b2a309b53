#pragma once
// What the user is told about dictation besides the take itself: the status
// line, toasts (with their life time and toastStateChanged()), the upgrade
// window request, the icon of a command that just
// ran, and the voice shortcut that waits for typed context.

#include "pipeline/DictationRoles.h"
#include "pipeline/TimerSlot.h"

#include "foundation/ToastType.h"
#include "foundation/VoiceCommand.h"
#include "platform/NotificationName.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <optional>

class NotificationCenter;

// A take or chat met a limit or needs the user signed in: the shell shows it.
struct UpgradePrompt {
    QString message;
    QString upgradeUrl; // empty: the pricing page
    std::optional<qint64> currentUsage;
    std::optional<qint64> limit;
};
inline const notifications::Name<UpgradePrompt> kShowUpgradeWindow{QStringLiteral("ShowUpgradeWindow")};

class DictationFeedback : public QObject {
    Q_OBJECT
public:
    // True when a status or transcript text begins (untrimmed, case kept) with
    // one of the service's error prefixes.
    static bool looksLikeErrorMessage(const QString &text);
    DictationFeedback(Scheduler &scheduler, NotificationCenter &notifications, const DictationRoles &roles,
                      QObject *parent = nullptr);

    QString statusLine() const { return m_statusLine; }
    // The status line while a chat answer is on its way.
    static inline const QString kChatStatusWaiting = QStringLiteral("Waiting for AI response...");

    void setStatusLine(const QString &line);

    // A toast shown for a time that grows with its length, at most longestSeconds.
    void showToastMessage(const QString &message, ToastType type, double longestSeconds);
    // A toast shown now for exactly the given time.
    void presentToast(const QString &message, ToastType type, double seconds);
    void dismissToast();
    bool showToast() const { return m_showToast; }
    QString toastMessage() const { return m_toastMessage; }
    ToastType toastType = ToastType::Info;

    void requestUpgradeWindow(const QString &message, const QString &upgradeURL,
                              std::optional<qint64> usage = std::nullopt, std::optional<qint64> limit = std::nullopt);

    void flashExecutedCommand(const std::optional<QString> &icon, const std::optional<QColor> &color,
                              const std::optional<QString> &image, double seconds);
    void clearExecutedCommand();
    QString executedCommandIcon() const { return m_executedCommandIcon; }
    void setExecutedCommandIcon(const QString &value);
    QString executedCommandImage() const { return m_executedCommandImage; }
    std::optional<QColor> executedCommandColor;

    void presentPendingWebCommand(const VoiceCommand &command);
    void dismissPendingWebCommand();
    // Opens the waiting shortcut's page with the typed context (nothing when empty).
    void submitPendingWebCommand();
    void setPendingWebCommandInput(const QString &text);
    QString pendingWebCommandInput() const { return m_pendingWebCommandInput; }
    std::optional<VoiceCommand> pendingWebCommand;

Q_SIGNALS:
    void statusLineChanged();
    void showToastChanged();
    void toastMessageChanged();
    // Once per toast shown or ended, after its state and message are set.
    void toastStateChanged();
    void executedCommandIconChanged();
    void executedCommandImageChanged();
    void pendingWebCommandChanged();
    void pendingWebCommandInputChanged();

private:
    void setShowToast(bool value);
    void setToastMessage(const QString &value);
    void setExecutedCommandImage(const QString &value);
    QCoro::Task<> runWebCommand(VoiceCommand command, QString context);
    void showWebCommandOutcome(const VoiceCommand &command, const TranscriptOutcome &outcome);
    void queueOnMain(std::function<void()> fn);

    Scheduler &m_scheduler;
    NotificationCenter &m_notifications;
    const DictationRoles &m_roles;
    TimerSlot m_toastTimer{m_scheduler};
    TimerSlot m_commandIconTimer{m_scheduler};

    QString m_statusLine = QStringLiteral("Ready to record");
    bool m_showToast = false;
    QString m_toastMessage;
    QString m_executedCommandIcon;
    QString m_executedCommandImage;
    QString m_pendingWebCommandInput;
};
