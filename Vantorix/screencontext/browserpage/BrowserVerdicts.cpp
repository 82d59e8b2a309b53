#include "screencontext/browserpage/BrowserVerdicts.h"

#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"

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

namespace {

QString httpsHandlerId(GAppInfo *info)
{
    QString id = QString::fromUtf8(giolibrary::functions().g_app_info_get_id(info));
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id.toLower();
}

} // namespace

std::optional<QStringList> BrowserVerdicts::httpsHandlers()
{
    constexpr const char *kHttps = "x-scheme-handler/https";
    // Without GIO the handlers are not known (nothing is taken for a browser).
    if (!giolibrary::loaded())
        return std::nullopt;
    QStringList ids;
    // The user's default browser first: GIO lists the handlers from the
    // desktop-file database ("mimeinfo.cache"), which a desktop without its
    // tools never builds, and leaves out a handler known only as the default
    // the user chose ("mimeapps.list").
    if (GAppInfo *chosen = giolibrary::functions().g_app_info_get_default_for_type(kHttps, FALSE)) {
        if (const QString id = httpsHandlerId(chosen); !id.isEmpty())
            ids.append(id);
        gobjectlibrary::functions().g_object_unref(chosen);
    }
    GList *all = giolibrary::functions().g_app_info_get_all_for_type(kHttps);
    for (GList *it = all; it; it = it->next) {
        const QString id = httpsHandlerId(static_cast<GAppInfo *>(it->data));
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    g_list_free_full(all, gobjectlibrary::functions().g_object_unref);
    return ids;
}
