#pragma once
// Opens an address in the user's default handler (the web browser for http(s)).
//
// Implementations: memory/MemoryUrlOpener records what it was asked to open
// (tests, headless runs); linux/XdgUrlOpener hands the address to xdg-open.
// open() never blocks: it reports whether the handler could be started, not
// whether the page loaded.

#include <QUrl>

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    virtual bool open(const QUrl &url) = 0;
};

// The choice when nothing is wired: opens nothing and says so.
class UnavailableUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &) override { return false; }
};
