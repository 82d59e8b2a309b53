#pragma once
// Opens an address in the user's default handler (the web browser for http(s)).
//
// Implementations: memory/MemoryUrlOpener records what it was asked to open
// (tests, headless runs); linux/XdgUrlOpener hands the address to xdg-open.
// open() never blocks: it reports whether the handler could be started, not
// whether the page loaded; openAndTell() tells whether a handler took the
// address once the desktop says so.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    virtual bool open(const QUrl &url) = 0;
    // Opens the address and tells, later on the thread of `context` (not at
    // all once it is gone), whether a handler took it: the desktop's own
    // answer where the implementation has one, else open()'s.
    using Told = std::function<void(bool opened)>;
    virtual void openAndTell(const QUrl &url, QObject *context, Told told)
    {
        const bool opened = open(url);
        QPointer<QObject> receiver(context);
        if (!receiver || !told)
            return;
        QMetaObject::invokeMethod(
            context,
            [receiver, told = std::move(told), opened] {
                if (receiver)
                    told(opened);
            },
            Qt::QueuedConnection);
    }
};

// The choice when nothing is wired: opens nothing and says so.
class UnavailableUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &) override { return false; }
};
