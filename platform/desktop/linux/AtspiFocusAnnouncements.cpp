#include "platform/desktop/linux/AtspiFocusAnnouncements.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"

#include "platform/desktop/linux/AtspiError.h"

#include <QByteArray>
#include <QMetaObject>
#include <QThread>

#include <cstring>

namespace atspiaccess {

namespace {

QByteArray busOf(AtspiAccessible *a)
{
    const AtspiObject *o = ATSPI_OBJECT(a);
    return QByteArray(o->app && o->app->bus_name ? o->app->bus_name : "");
}

// On the worker: records the announcement (takes the reference).
void note(LinuxAccessibility::Worker &w, AtspiAccessible *source, bool took)
{
    const QByteArray bus = busOf(source);
    ++w.announcements;
    auto it = w.announced.find(bus);
    if (took) {
        if (it != w.announced.end()) {
            gobjectlibrary::functions().g_object_unref(*it);
            *it = source;
        } else {
            // Applications come and go; a few hundred at most are kept.
            if (w.announced.size() >= 256) {
                for (AtspiAccessible *held : std::as_const(w.announced))
                    gobjectlibrary::functions().g_object_unref(held);
                w.announced.clear();
            }
            w.announced.insert(bus, source);
        }
        return;
    }
    // The focus left the element that had it last: nothing is known then.
    if (it != w.announced.end() && sameObject(*it, source)) {
        gobjectlibrary::functions().g_object_unref(*it);
        w.announced.erase(it);
    }
    gobjectlibrary::functions().g_object_unref(source);
}

void announced(AtspiEvent *event, void *data)
{
    auto *w = static_cast<LinuxAccessibility::Worker *>(data);
    if (event->source && event->type) {
        const bool caret = std::strcmp(event->type, "object:text-caret-moved") == 0;
        const bool focus = std::strncmp(event->type, "object:state-changed:focused", 28) == 0;
        if (caret || focus) {
            AtspiAccessible *source = event->source;
            gobjectlibrary::ref(source);
            const bool took = caret || event->detail1 != 0;
            if (QThread::currentThread() == w->thread())
                note(*w, source, took);
            else
                QMetaObject::invokeMethod(
                    w, [w, source, took] { note(*w, source, took); }, Qt::QueuedConnection);
        }
    }
    gobjectlibrary::functions().g_boxed_free(atspilibrary::functions().atspi_event_get_type(), event);
}

} // namespace

void listenForFocusAnnouncements(LinuxAccessibility::Worker &w)
{
    if (w.listener)
        return;
    w.listener = atspilibrary::functions().atspi_event_listener_new(announced, &w, nullptr);
    for (const char *type : {"object:state-changed:focused", "object:text-caret-moved"}) {
        Error err;
        atspilibrary::functions().atspi_event_listener_register(w.listener, type, &err);
    }
}

QByteArray busNameOf(AtspiAccessible *a)
{
    return busOf(a);
}

AtspiAccessible *announcedFocus(LinuxAccessibility::Worker &w, AtspiAccessible *app)
{
    return app ? w.announced.value(busOf(app)) : nullptr;
}

bool sameObject(AtspiAccessible *a, AtspiAccessible *b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const AtspiObject *x = ATSPI_OBJECT(a);
    const AtspiObject *y = ATSPI_OBJECT(b);
    return busOf(a) == busOf(b) && qstrcmp(x->path ? x->path : "", y->path ? y->path : "") == 0;
}

} // namespace atspiaccess
