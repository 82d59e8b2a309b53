#pragma once
// What an answer of "/vantorix/transcribe" means for the take: a transcript,
// or a failure with its texts, how it is reported and whether the upgrade
// window is asked for.

#include "api/TakeUpload.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

// How a failed answer is reported.
enum class HTTPAnswerReport {
    Success, // the transcript is accepted
    Event, // a failure event, then the request is finished
    FailureHandler, // the common failure path, which may keep the take for later
};

struct UpgradeWindowRequest {
    QString message;
    QString upgradeURL;
    std::optional<qint64> usage;
    std::optional<qint64> limit;
    bool operator==(const UpgradeWindowRequest &) const = default;
};

struct HTTPAnswerInput {
    std::optional<QString> errorText; // a transport error's description
    std::optional<QString> errorKind; // its network failure kind
    bool isHTTP = true; // a response with a status came back
    int status = 0;
    std::optional<QByteArray> data; // absent or empty: no data
};
Q_DECLARE_METATYPE(HTTPAnswerInput)

struct HTTPAnswerOutcome {
    HTTPAnswerReport report = HTTPAnswerReport::Event;
    QString logLine;
    QString message; // failure text (event or handler)
    std::optional<QString> failureCode; // for the failure handler
    QString transcriptionText;
    QString statusLine;
    std::optional<UpgradeWindowRequest> upgrade;
    QString transcript; // success only
    std::optional<bool> isPremium;
    std::optional<qint64> usageRemaining;
    bool deleteTakeFile = false; // an HTTP 200 with data
};

namespace httpanswer {
inline const QString kSignInStatus = QStringLiteral("Sign in required");
inline const QString kNoAnswerStatus = QStringLiteral("No response from server");
inline const QString kServerErrorStatus = QStringLiteral("Server error");
inline const QString kServiceErrorPrefix = QStringLiteral("Service error: ");
inline const QString kFailedStatus = QStringLiteral("Transcription failed");

// Deployment addresses of the pricing page and the page that connects the app
// to a web account.
QString pricingPageURL();
QString connectPageURL();
// Another page of the web site (path begins with "/").
QString webPageURL(const QString &path);
// An address the service sent, when it is an absolute http(s) address.
std::optional<QString> safeUpgradeURL(const QString &candidate);
}

HTTPAnswerOutcome classifyHTTPTranscriptionAnswer(const HTTPAnswerInput &input);

// True only for no error, an HTTP 200 and a JSON object with a string "text".
bool responseHasTranscript(const HTTPAnswerInput &input);

// "offline", "dns", "timeout", "network", or none for a cancelled upload.
std::optional<QString> networkFailureKind(TakeUpload::Failure failure);

// What a finished upload brought: a transport failure with its description
// and kind, an answer that is not HTTP (unreadable), or a status and body.
HTTPAnswerInput answerInputFromUpload(const TakeUpload::Answer &answer);
