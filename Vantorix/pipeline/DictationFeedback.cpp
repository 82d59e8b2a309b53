#include "pipeline/DictationFeedback.h"

#include "foundation/Color.h"

#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

DictationFeedback::DictationFeedback(Scheduler &scheduler, NotificationCenter &notifications,
                                     const DictationRoles &roles, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_notifications(notifications), m_roles(roles)
{}

void DictationFeedback::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void DictationFeedback::setStatusLine(const QString &line)
{
    if (m_statusLine == line)
        return;
    m_statusLine = line;
    Q_EMIT statusLineChanged();
}

void DictationFeedback::showToastMessage(const QString &message, ToastType type, double longestSeconds)
{
    // Length in user-perceived characters: an emoji or a letter with its marks counts once.
    qsizetype characters = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, message);
    while (graphemes.toNextBoundary() > 0)
        ++characters;
    const double seconds = std::min(longestSeconds, std::max(2.0, 1.2 + 0.045 * double(characters)));
    QPointer<DictationFeedback> self(this);
    queueOnMain([self, message, type, seconds] {
        if (self)
            self->presentToast(message, type, seconds);
    });
}

void DictationFeedback::presentToast(const QString &message, ToastType type, double seconds)
{
    m_toastTimer.cancel();
    setToastMessage(message);
    toastType = type;
    setShowToast(true);
    Q_EMIT toastStateChanged();
    // Rounded, not truncated: 2.1 s is 2100 ms, not 2099.
    m_toastTimer.start(qRound64(seconds * 1000.0), this, [this] { dismissToast(); });
}

void DictationFeedback::dismissToast()
{
    m_toastTimer.cancel();
    setShowToast(false);
    setToastMessage(QString());
    Q_EMIT toastStateChanged();
}

void DictationFeedback::requestUpgradeWindow(const QString &message, const QString &upgradeURL,
                                             std::optional<qint64> usage, std::optional<qint64> limit)
{
    m_notifications.post(kShowUpgradeWindow, UpgradePrompt{message, upgradeURL, usage, limit});
}

void DictationFeedback::flashExecutedCommand(const std::optional<QString> &icon, const std::optional<QColor> &color,
                                             const std::optional<QString> &image, double seconds)
{
    m_commandIconTimer.cancel();
    setExecutedCommandIcon(icon.value_or(QString()));
    executedCommandColor = color;
    setExecutedCommandImage(image.value_or(QString()));
    m_commandIconTimer.start(qint64(seconds * 1000.0), this, [this] { clearExecutedCommand(); });
}

void DictationFeedback::clearExecutedCommand()
{
    m_commandIconTimer.cancel();
    setExecutedCommandIcon(QString());
    executedCommandColor.reset();
    setExecutedCommandImage(QString());
}

void DictationFeedback::presentPendingWebCommand(const VoiceCommand &command)
{
    setPendingWebCommandInput(QString());
    pendingWebCommand = command;
    Q_EMIT pendingWebCommandChanged();
}

void DictationFeedback::dismissPendingWebCommand()
{
    pendingWebCommand.reset();
    Q_EMIT pendingWebCommandChanged();
    setPendingWebCommandInput(QString());
}

void DictationFeedback::submitPendingWebCommand()
{
    if (!pendingWebCommand)
        return;
    const QString context = m_pendingWebCommandInput.trimmed();
    if (context.isEmpty())
        return;
    const VoiceCommand command = *pendingWebCommand;
    const QColor tint = colorFromHex(command.iconColor).value_or(QColor(0, 122, 255));
    QPointer<DictationFeedback> self(this);
    queueOnMain([self, command, tint] {
        if (self)
            self->flashExecutedCommand(command.iconName, tint, std::nullopt, 2.5);
    });
    queueOnMain([self] {
        if (self)
            self->dismissPendingWebCommand();
    });
    runWebCommand(command, context);
}

QCoro::Task<> DictationFeedback::runWebCommand(VoiceCommand command, QString context)
{
    QPointer<DictationFeedback> self(this);
    const std::optional<TranscriptOutcome> outcome = co_await m_roles.webPages->openWebPage(command, context);
    if (!self || !outcome)
        co_return;
    showWebCommandOutcome(command, *outcome);
}

void DictationFeedback::showWebCommandOutcome(const VoiceCommand &command, const TranscriptOutcome &outcome)
{
    QString phrase = command.triggerPhrase.toLower();
    bool start = true;
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        if (phrase.at(i).isSpace())
            start = true;
        else if (start) {
            phrase[i] = phrase.at(i).toUpper();
            start = false;
        }
    }
    showToastMessage(phrase + QStringLiteral(": ") + outcome.message.left(80),
                     outcome.succeeded ? ToastType::Success : ToastType::Error, 4);
}

void DictationFeedback::setShowToast(bool value)
{
    if (m_showToast == value)
        return;
    m_showToast = value;
    Q_EMIT showToastChanged();
}

void DictationFeedback::setToastMessage(const QString &value)
{
    if (m_toastMessage == value)
        return;
    m_toastMessage = value;
    Q_EMIT toastMessageChanged();
}

void DictationFeedback::setExecutedCommandIcon(const QString &value)
{
    if (m_executedCommandIcon == value)
        return;
    m_executedCommandIcon = value;
    Q_EMIT executedCommandIconChanged();
}

void DictationFeedback::setExecutedCommandImage(const QString &value)
{
    if (m_executedCommandImage == value)
        return;
    m_executedCommandImage = value;
    Q_EMIT executedCommandImageChanged();
}

void DictationFeedback::setPendingWebCommandInput(const QString &text)
{
    if (m_pendingWebCommandInput == text)
        return;
    m_pendingWebCommandInput = text;
    Q_EMIT pendingWebCommandInputChanged();
}

bool DictationFeedback::looksLikeErrorMessage(const QString &text)
{
    static const QStringList prefixes{
        QStringLiteral("Error"),
        QStringLiteral("Network error"),
        QStringLiteral("API Error"),
        QStringLiteral("Invalid response"),
        QStringLiteral("Quota exceeded"),
        QStringLiteral("Daily limit reached"),
        QStringLiteral("Authentication required"),
        QStringLiteral("Server error"),
        QStringLiteral("No response received"),
        QStringLiteral("Failed to parse response"),
    };
    for (const QString &p : prefixes)
        if (text.startsWith(p))
            return true;
    return false;
}

#include "moc_DictationFeedback.cpp"
