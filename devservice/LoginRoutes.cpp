// The web sign-in page on the web port: "/vantorix/login". HEAD and a GET
// without "provider" answer 200; a GET with "provider" stands for a finished
// browser sign-in and answers 302 to the application's connect link, with a
// one-use connect token for the account the "web-login" control names.

#include "devservice/DevService.h"
#include "devservice/Routes.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QUrlQuery>

namespace devservice::routes {

void installWebLogin(DevService &service)
{
    service.webServer().route(
        QStringLiteral("/vantorix/login"), QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Head,
        [&service](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            DevServiceState &state = service.state();
            const bool head = request.method() == QHttpServerRequest::Method::Head;
            RecordedRequest record;
            record.origin = QStringLiteral("web");
            record.method = head ? QStringLiteral("HEAD") : QStringLiteral("GET");
            record.path = request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
            record.headers = request.headers();
            record.at = QDateTime::currentDateTimeUtc();
            const int index = state.record(record);

            const QUrlQuery query(request.url());
            if (head || !query.hasQueryItem(QStringLiteral("provider"))) {
                const QByteArray page = "<!doctype html><title>Sign in</title><p>Sign in to Vantorix.</p>";
                state.setRecordedStatus(index, 200);
                if (head) {
                    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
                    responder.writeHeader("Content-Type", "text/html");
                    responder.writeHeader("Content-Length", QByteArray::number(page.size()));
                    responder.writeBody(QByteArray());
                } else {
                    responder.write(page, "text/html");
                }
                return;
            }
            if (state.webLoginEmail.isEmpty()) {
                state.setRecordedStatus(index, 409);
                responder.write(QByteArray(R"({"success":false,"error":"No account signs in on the web page"})"),
                                "application/json", QHttpServerResponder::StatusCode::Conflict);
                return;
            }
            QUrlQuery link;
            link.addQueryItem(QStringLiteral("connect_token"), state.issueConnectToken(state.webLoginEmail));
            link.addQueryItem(QStringLiteral("email"),
                              QString::fromLatin1(QUrl::toPercentEncoding(state.webLoginEmail)));
            const QByteArray location = "vantorix://connect?" + link.toString(QUrl::FullyEncoded).toUtf8();
            state.setRecordedStatus(index, 302);
            responder.writeStatusLine(QHttpServerResponder::StatusCode::Found);
            responder.writeHeader("Location", location);
            responder.writeHeader("Content-Length", "0");
            responder.writeBody(QByteArray());
        });
}

} // namespace devservice::routes
