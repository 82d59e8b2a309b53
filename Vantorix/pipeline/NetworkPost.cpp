#include "pipeline/NetworkPost.h"

#include "api/UploadConnections.h"

#include <QPointer>

namespace {

class UploadCall : public HTTPCall {
public:
    explicit UploadCall(TakeUpload *upload) : m_upload(upload) {}
    // The answer is dropped: the completion is never called after a cancel.
    void cancel() override
    {
        if (m_upload) {
            QObject::disconnect(m_upload, &TakeUpload::finished, nullptr, nullptr);
            m_upload->cancel();
        }
    }

private:
    QPointer<TakeUpload> m_upload;
};

} // namespace

HTTPPost takeUploadPost(Scheduler &scheduler, TakeUpload::RenewedToken renewedToken,
                        std::shared_ptr<UploadConnections> connections)
{
    return [&scheduler, renewedToken, connections](const QNetworkRequest &request, const QByteArray &body,
                                                   HTTPCompletion completion) {
        TakeUpload *upload = TakeUpload::post(request, body, scheduler, renewedToken, nullptr, connections.get());
        QObject::connect(upload, &TakeUpload::finished, upload,
                         [completion = std::move(completion)](const TakeUpload::Answer &answer) {
                             completion(answerInputFromUpload(answer));
                         });
        return std::shared_ptr<HTTPCall>(std::make_shared<UploadCall>(upload));
    };
}
