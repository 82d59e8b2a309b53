#include "screencontext/browserpage/BrowserVerdicts.h"

#undef signals // GLib headers use the word
#include <gio/gio.h>

BrowserVerdicts::BrowserVerdicts(HandlerList handlers) : m_handlers(std::move(handlers)) {}

bool BrowserVerdicts::isWebBrowser(const RunningApplication &app)
{
    const QString id = app.desktopId;
    if (id.isEmpty())
        return false;
    std::lock_guard lock(m_mutex);
    const auto known = m_verdicts.constFind(id);
    if (known != m_verdicts.cend())
        return *known;
    ++m_queries;
    bool verdict = false;
    if (const std::optional<QStringList> handlers = m_handlers ? m_handlers() : std::nullopt)
        verdict = handlers->contains(id);
    m_verdicts.insert(id, verdict);
    return verdict;
}

std::optional<QStringList> BrowserVerdicts::httpsHandlers()
{
    GList *all = g_app_info_get_all_for_type("x-scheme-handler/https");
    QStringList ids;
    for (GList *it = all; it; it = it->next) {
        auto *info = static_cast<GAppInfo *>(it->data);
        QString id = QString::fromUtf8(g_app_info_get_id(info));
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        if (!id.isEmpty())
            ids.append(id.toLower());
    }
    g_list_free_full(all, g_object_unref);
    return ids;
}
