#pragma once
// Command mode's guess at what the user is saying: each partial transcript of
// the take is classified ahead, 250 ms after it stopped changing, so that the
// card can show the action it expects ("Open Calculator") and a final
// transcript that matches the guess (letters and digits alike, any case) is
// carried out without classifying it again. At most one classification runs:
// a newer partial cancels the older one, and a late answer for a text that is
// no longer the one heard is dropped.

#include "voicecommands/ClassificationCancel.h"
#include "voicecommands/VoiceRouteDecision.h"

#include <QCoroTask>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Scheduler;

class CommandModePrediction : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 250;

    struct Services {
        Scheduler &scheduler;
        // None when the classification failed or was cancelled.
        std::function<QCoro::Task<std::optional<VoiceRouteDecision>>(QString, ClassificationCancelHandle)> classify;
        // The words that name what a decision will do.
        std::function<QString(const VoiceRouteDecision &)> label;
    };

    explicit CommandModePrediction(Services services, QObject *parent = nullptr);
    ~CommandModePrediction() override;

    QString liveText() const { return m_liveText; }
    QString label() const { return m_label; }

    // A partial transcript of the current take.
    void partial(const QString &text);
    // The predicted decision when the final transcript is the text it was
    // made for; the label then names it.
    std::optional<VoiceRouteDecision> matching(const QString &finalText);
    // The final transcript is routed without a prediction: "…" until it is done.
    void routing(const QString &finalText);
    // A new take: no text, no prediction, nothing running.
    void reset();

    static QString normalized(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> predict(QString text, ClassificationCancelHandle cancel);
    void cancelRunning();

    Services m_s;
    QString m_liveText;
    QString m_label;
    std::optional<std::pair<QString, VoiceRouteDecision>> m_prediction;
    ClassificationCancelHandle m_running;
};
