#include "clipboard/views/AIPanelModel.h"

#include "clipboard/AIChatService.h"

AIPanelModel::AIPanelModel(AIChatService &service, askai::PanelHooks hooks, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_service(service), m_hooks(std::move(hooks)), m_scheduler(scheduler)
{
    for (auto signal : {&AIChatService::streamedTextChanged, &AIChatService::lastPromptChanged,
                        &AIChatService::rateLimitErrorChanged, &AIChatService::errorChanged})
        connect(&m_service, signal, this, &AIPanelModel::changed);
    // Not for the value it has when the panel opens: only a change closes it.
    connect(&m_service, &AIChatService::isStreamingChanged, this, [this] {
        Q_EMIT changed();
        if (m_service.isStreaming() || !m_input.isEmpty())
            return;
        m_scheduler.schedule(kHideAfterAnswerMs, this, [this] {
            if (m_hooks.hide)
                m_hooks.hide();
        });
    });
}

void AIPanelModel::appear()
{
    setInputText(QString());
    m_scheduler.schedule(kFocusDelayMs, this, [this] { Q_EMIT focusWanted(); });
}

void AIPanelModel::setInputText(const QString &text)
{
    if (m_input == text)
        return;
    m_input = text;
    Q_EMIT changed();
}

AIPanelModel::Middle AIPanelModel::middle() const
{
    if (!m_service.refusal().isEmpty())
        return Middle::Refused;
    if (m_service.isStreaming())
        return Middle::Streaming;
    return Middle::Input;
}

QString AIPanelModel::streamingText() const
{
    return m_service.streamedText().isEmpty() ? m_service.lastPrompt() : m_service.streamedText();
}

bool AIPanelModel::showsQuestion() const
{
    return m_service.streamedText().isEmpty();
}

QString AIPanelModel::refusalText() const
{
    return m_service.refusal();
}

bool AIPanelModel::showsSpinner() const
{
    return m_service.isStreaming();
}

bool AIPanelModel::sendEnabled() const
{
    return !m_service.isStreaming() && !m_input.isEmpty();
}

bool AIPanelModel::switchEnabled() const
{
    return !m_service.isStreaming();
}

void AIPanelModel::submit()
{
    const QString question = m_input.trimmed();
    if (question.isEmpty() || m_service.isStreaming())
        return;
    setInputText(QString());
    if (m_hooks.submit)
        m_hooks.submit(question);
}

void AIPanelModel::escape()
{
    if (m_service.isStreaming())
        m_service.cancel();
    if (m_hooks.hide)
        m_hooks.hide();
}

void AIPanelModel::switchToClipboard()
{
    if (switchEnabled() && m_hooks.switchToClipboard)
        m_hooks.switchToClipboard();
}

#include "moc_AIPanelModel.cpp"
