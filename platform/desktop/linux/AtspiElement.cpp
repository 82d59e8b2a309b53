#include "platform/desktop/linux/AtspiElement.h"

#include "platform/linux/GObjectLibrary.h"

#include <atomic>

namespace atspiaccess {

namespace {
std::atomic<QObject *> releaseThread{nullptr};
} // namespace

void setReleaseThread(QObject *worker)
{
    releaseThread.store(worker);
}

AtspiElement::AtspiElement(AtspiAccessible *a, bool utf16) : acc(a), qtOffsets(utf16)
{
    gobjectlibrary::ref(acc);
    const AtspiObject *o = ATSPI_OBJECT(acc);
    bus = QString::fromUtf8(o->app ? o->app->bus_name : "");
    path = QString::fromUtf8(o->path ? o->path : "");
}

AtspiElement::~AtspiElement()
{
    AtspiAccessible *a = acc;
    std::vector<AtspiAccessible *> held = clips.value_or(std::vector<AtspiAccessible *>());
    QObject *w = releaseThread.load();
    if (w)
        QMetaObject::invokeMethod(
            w,
            [a, held] {
                gobjectlibrary::functions().g_object_unref(a);
                for (AtspiAccessible *clip : held)
                    gobjectlibrary::functions().g_object_unref(clip);
            },
            Qt::QueuedConnection);
}

} // namespace atspiaccess
