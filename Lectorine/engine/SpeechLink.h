#pragma once
// The browser speech route as the narrator sees it: requests out (string-keyed
// maps sent on as JSON), events back on the main thread.

#include "Lectorine/engine/SpeechLinkEvent.h"

#include <QObject>
#include <QVariantMap>

class SpeechLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the request was delivered.
    virtual bool send(const QVariantMap &request) = 0;

Q_SIGNALS:
    void event(const SpeechLinkEvent &event);
};
