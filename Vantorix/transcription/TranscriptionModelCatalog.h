#pragma once
// The model catalogue the dictation view model publishes: fetched from the
// service without a bearer token, retried on a bad answer, cached when good,
// merged with the user's custom OpenRouter models, and the selection kept
// pointing at a listed model.
//
// The view model owns one and mirrors availableModels() and selectedModel().

#include "transcription/TranscriptionModel.h"

#include <QList>
#include <QObject>
#include <functional>
#include <QString>
#include <optional>

class NotificationCenter;
class QNetworkAccessManager;
class Scheduler;
class UserDefaults;

inline constexpr const char *kDefaultTranscriptionModel = "microsoft/mai-transcribe-2";
inline constexpr const char *kCustomOpenRouterModelDescription = "OpenRouter transcription";

// The list followed by one entry per custom OpenRouter model saved in
// `settings` whose id is not yet a code of it.
QList<TranscriptionModel> mergeCustomOpenRouterModels(const QList<TranscriptionModel> &models,
                                                      const UserDefaults &settings);
TranscriptionModel customOpenRouterModel(const QString &id, const QString &name);

class TranscriptionModelCatalog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedModel READ selectedModel WRITE setSelectedModel NOTIFY selectedModelChanged)
public:
    static constexpr int kFetchTimeoutMs = 60000;
    // The settings hold the selection, the cache and the custom models; the
    // notification centre says when the custom models change; deadlines and
    // retries run on the scheduler. useServerEngine puts the agent's speech
    // engine back on the service ("server") when the selection is reset.
    struct Services {
        UserDefaults &settings;
        NotificationCenter &notifications;
        Scheduler &scheduler;
        std::function<void()> useServerEngine;
    };
    // nam: the session the fetches go through (not owned; a private one when null).
    explicit TranscriptionModelCatalog(Services services, QNetworkAccessManager *nam = nullptr,
                                       QObject *parent = nullptr);

    QList<TranscriptionModel> availableModels() const { return m_models; }
    void setAvailableModels(const QList<TranscriptionModel> &models);
    QString selectedModel() const { return m_selected; }
    void setSelectedModel(const QString &code);

    // Starts one request (attempt 0 from callers); retries itself after 3 s on a
    // transport error or a malformed answer, at most three requests in all.
    void fetchTranscriptionModels(int attempt = 0);
    // The completion of a fetch. status: none for a transport error.
    void handleModelsResponse(const QByteArray &body, const QString &transportError, int attempt);
    void applyServerModels(const QList<TranscriptionModel> &models, const std::optional<QString> &defaultCode);
    void refreshCustomTranscriptionModels();
    void revalidateSelectedModelOnMain();
    void resetSelectedModel();

Q_SIGNALS:
    void availableModelsChanged();
    void selectedModelChanged(const QString &code);
    void fetchFinished(bool applied); // a fetch gave up or applied its answer

private:
    Services m_s;
    QNetworkAccessManager *m_nam;
    QList<TranscriptionModel> m_models;
    QString m_selected;
};
