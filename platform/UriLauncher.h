#pragma once
// Hands a link of a scheme other than the web's (a "tel:" number) to the
// desktop's handler for that scheme, and tells whether a handler took it.
//
// Implementations: memory/MemoryUriLauncher (tests), and
// desktop/linux/GioUriLauncher, the desktop's default handler through GIO.
// launch() never blocks; `done` runs later on the thread of `context`, and
// not at all once `context` is gone.

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

class UriLauncher {
public:
    using Done = std::function<void(bool launched, const QString &error)>;
    virtual ~UriLauncher() = default;
    virtual void launch(const QUrl &url, QObject *context, Done done) = 0;
};

// The choice when nothing is wired: launches nothing and says so.
class UnavailableUriLauncher : public UriLauncher {
public:
    void launch(const QUrl &url, QObject *context, Done done) override;
};
