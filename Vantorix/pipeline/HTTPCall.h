#pragma once
// One running HTTP upload of a take; cancel() drops its answer.

#include "pipeline/HTTPTranscriptionAnswer.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <functional>
#include <memory>

class HTTPCall {
public:
    virtual ~HTTPCall() = default;
    virtual void cancel() = 0;
};

// The answer of an upload, delivered on the main thread.
using HTTPCompletion = std::function<void(const HTTPAnswerInput &)>;
// Starts an upload of a body to a request.
using HTTPPost = std::function<std::shared_ptr<HTTPCall>(const QNetworkRequest &, const QByteArray &, HTTPCompletion)>;
