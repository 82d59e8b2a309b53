#include "screencontext/browserpage/BrowserVerdicts.h"

#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"
#include "screencontext/browserpage/DesktopEntryHandlers.h"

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

QString browserHandlerId(GAppInfo *info)
{
    QString id = QString::fromUtf8(giolibrary::functions().g_app_info_get_id(info));
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id.toLower();
}

} // namespace

std::optional<QStringList> BrowserVerdicts::browserHandlers()
{
    // A browser opens https addresses or web pages.
    static const char *const kBrowserTypes[] = {"x-scheme-handler/https", "text/html"};
    QStringList ids;
    const auto add = [&ids](const QString &id) {
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    };
    if (giolibrary::loaded()) {
        // The user's default browser first, then GIO's lists. GIO lists the
        // handlers from the desktop-file database ("mimeinfo.cache") and
        // leaves out a handler known only as the default the user chose
        // ("mimeapps.list").
        for (const char *type : kBrowserTypes)
            if (GAppInfo *chosen = giolibrary::functions().g_app_info_get_default_for_type(type, FALSE)) {
                add(browserHandlerId(chosen));
                gobjectlibrary::functions().g_object_unref(chosen);
            }
        for (const char *type : kBrowserTypes) {
            GList *all = giolibrary::functions().g_app_info_get_all_for_type(type);
            for (GList *it = all; it; it = it->next)
                add(browserHandlerId(static_cast<GAppInfo *>(it->data)));
            g_list_free_full(all, gobjectlibrary::functions().g_object_unref);
        }
    }
    // A desktop without its tools never builds that database, and one
    // without a chosen browser then names none through GIO: the installed
    // applications' own entries say which open web pages.
    for (const QString &id :
         desktopentries::handlersIn(desktopentries::applicationFolders(),
                                    {QString::fromLatin1(kBrowserTypes[0]), QString::fromLatin1(kBrowserTypes[1])}))
        add(id);
    return ids;
}
