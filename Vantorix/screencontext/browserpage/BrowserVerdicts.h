#pragma once
// Whether an application is a web browser: one of the applications the
// desktop lists as handlers of https addresses or web pages. The answer for an application
// is asked once and kept for the run (negative answers too); the table is
// locked, so callers may ask from any thread.

#include "platform/FrontmostApplication.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

class BrowserVerdicts {
public:
    // The desktop ids of the browsers ("firefox", "chromium"); none when the
    // list cannot be read.
    using HandlerList = std::function<std::optional<QStringList>()>;

    explicit BrowserVerdicts(HandlerList handlers);

    // An application without a desktop id is no browser, and nothing is kept for it.
    bool isWebBrowser(const RunningApplication &app);

    int handlerQueries() const { return m_queries; }

    // The desktop's handlers of https addresses and web pages, the chosen
    // default first: GIO's, then those the installed desktop entries name.
    static std::optional<QStringList> browserHandlers();

private:
    HandlerList m_handlers;
    std::mutex m_mutex;
    QHash<QString, bool> m_verdicts;
    int m_queries = 0;
};
