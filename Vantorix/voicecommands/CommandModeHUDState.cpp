#include "voicecommands/CommandModeHUDState.h"

#include "voicecommands/SystemAction.h"

void CommandModeHUDState::setVisible(bool visible)
{
    if (visible && !m_visible) {
        m_listening = true;
        m_liveText.clear();
        m_prediction.clear();
        m_lastResult.clear();
        m_lastResultOK = false;
    }
    m_visible = visible;
    Q_EMIT changed();
}

void CommandModeHUDState::setListening(bool listening)
{
    if (m_listening == listening)
        return;
    m_listening = listening;
    Q_EMIT changed();
}

void CommandModeHUDState::setLiveText(const QString &text)
{
    if (m_liveText == text)
        return;
    m_liveText = text;
    Q_EMIT changed();
}

void CommandModeHUDState::setPrediction(const QString &label)
{
    if (m_prediction == label)
        return;
    m_prediction = label;
    Q_EMIT changed();
}

void CommandModeHUDState::setLastResult(const QString &text, bool ok)
{
    m_lastResult = text;
    m_lastResultOK = ok;
    Q_EMIT changed();
}

QString CommandModeHUDState::label(const VoiceRouteDecision &d, double threshold, bool agentCommandEnabled)
{
    if (!d.shouldAct(threshold, agentCommandEnabled))
        return QStringLiteral("Type it");
    switch (d.intent) {
    case VoiceIntent::dictation:
        return QStringLiteral("Type it");
    case VoiceIntent::openApp:
        return QStringLiteral("Open ") + d.appName.value_or(QStringLiteral("app"));
    case VoiceIntent::browser:
        return QStringLiteral("In the browser");
    case VoiceIntent::shortcut:
        return QStringLiteral("Shortcut ") + d.shortcutName.value_or(QString());
    case VoiceIntent::system: {
        if (!d.systemAction)
            return QStringLiteral("System");
        QStringList words = systemaction::rawValue(*d.systemAction).split(QLatin1Char('_'), Qt::SkipEmptyParts);
        for (QString &w : words)
            w = w.left(1).toUpper() + w.mid(1).toLower();
        return words.join(QLatin1Char(' '));
    }
    case VoiceIntent::agent:
        return QStringLiteral("Ask the agent");
    case VoiceIntent::appAction: {
        QString text = d.menuAction ? d.menuAction->path : QStringLiteral("Menu command");
        if (d.contentToType)
            text += QStringLiteral(" + type \u201c") + *d.contentToType + QStringLiteral("\u201d");
        return text;
    }
    case VoiceIntent::showActions:
        return QStringLiteral("Show actions");
    }
    return QStringLiteral("Type it");
}

#include "moc_CommandModeHUDState.cpp"
