#pragma once
// What the command mode card shows: whether command mode listens or works,
// what it hears, the action it expects to take, and the last action's
// outcome. The wiring feeds it; the card (views/CommandModeHUD) paints it.

#include "voicecommands/VoiceRouteDecision.h"

#include <QObject>
#include <QString>

class CommandModeHUDState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(QString liveText READ liveText NOTIFY changed)
    Q_PROPERTY(QString predictionLabel READ predictionLabel NOTIFY changed)
    Q_PROPERTY(QString lastResult READ lastResult NOTIFY changed)
    Q_PROPERTY(bool lastResultOK READ lastResultOK NOTIFY changed)
public:
    using QObject::QObject;

    bool visible() const { return m_visible; }
    bool listening() const { return m_listening; }
    QString liveText() const { return m_liveText; }
    QString predictionLabel() const { return m_prediction; }
    QString lastResult() const { return m_lastResult; }
    bool lastResultOK() const { return m_lastResultOK; }

    // Shown when command mode starts (a fresh card), hidden when it stops.
    void setVisible(bool visible);
    void setListening(bool listening);
    void setLiveText(const QString &text);
    void setPrediction(const QString &label);
    void setLastResult(const QString &text, bool ok);

    // The words that name what a decision will do ("Open Calculator",
    // "Volume Up", "Type it" below the threshold).
    static QString label(const VoiceRouteDecision &decision, double threshold, bool agentCommandEnabled = true);

Q_SIGNALS:
    void changed();

private:
    bool m_visible = false;
    bool m_listening = true;
    QString m_liveText;
    QString m_prediction;
    QString m_lastResult;
    bool m_lastResultOK = false;
};
