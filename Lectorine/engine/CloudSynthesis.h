#pragma once
// The narrator's cloud voice: one text and one catalogue voice name in, the
// audio and its word marks out. Throws AzureFailure with the sentence for the
// user, or SynthesisCancelled once cancelAll() ended it.

#include "Lectorine/engine/AzureAudio.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

class SynthesisCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "synthesis cancelled"; }
};

class CloudSynthesis {
public:
    virtual ~CloudSynthesis() = default;
    virtual QCoro::Task<AzureAudio> synthesize(QString text, QString voiceName) = 0;
    // Ends every synthesis in flight.
    virtual void cancelAll() = 0;
};
