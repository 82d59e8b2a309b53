#pragma once
// A take recorded in chat mode, sent as one multipart request to
// "/vantorix/transcribe" with "chat_mode" "true": the service transcribes the
// audio and answers it as a chat turn. The request is the take's single
// "http" attempt; its answer (or a failure before anything was sent) ends the
// take through the view model, which pastes the answer into the focused
// field. A take the gate no longer holds (answered, cancelled) is not sent and
// its late answer is dropped.

#include "pipeline/ContentViewModel.h"
#include "pipeline/HTTPCall.h"
#include "pipeline/PendingRequest.h"

#include <QCoroTask>

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <functional>

class VoiceChatOverHTTP : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 90000;

    struct Sources {
        std::function<QString()> deviceID;
        // Throws when no request can be made (not signed in, bad address).
        std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest;
        std::function<QString()> defaultChatModel;
        std::function<QString()> frontmostApplicationName;
        HTTPPost post;
        // The boundary of each body (none: a new upper-case UUID).
        std::function<QString()> boundary;
    };

    VoiceChatOverHTTP(Sources sources, QObject *parent = nullptr);
    // The view model whose takes this sends (set once it is made).
    void attach(ContentViewModel &viewModel) { m_vm = &viewModel; }

    // Sends the take; false only without a view model.
    bool send(const QString &file, const PendingNetworkRequest &request);

private:
    QCoro::Task<> readAndSend(QNetworkRequest http, QString file, PendingNetworkRequest request);
    void startUpload(const QNetworkRequest &http, const QByteArray &body, const PendingNetworkRequest &request);
    void finishLater(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome);

    Sources m_sources;
    QPointer<ContentViewModel> m_vm;
};
