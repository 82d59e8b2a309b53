#include "platform/desktop/linux/AtspiReads.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"

#include "platform/desktop/linux/AtspiError.h"

namespace atspiaccess {

QString takeString(gchar *s)
{
    if (!s)
        return {};
    QString out = QString::fromUtf8(s);
    g_free(s);
    return out;
}

bool hasState(AtspiAccessible *a, AtspiStateType type)
{
    AtspiStateSet *set = atspilibrary::functions().atspi_accessible_get_state_set(a);
    if (!set)
        return false;
    const bool has = atspilibrary::functions().atspi_state_set_contains(set, type);
    gobjectlibrary::functions().g_object_unref(set);
    return has;
}

bool isQtToolkit(AtspiAccessible *a)
{
    Error err;
    const QString name = takeString(atspilibrary::functions().atspi_accessible_get_toolkit_name(a, &err));
    return name.compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0;
}

qint64 toUtf16(const QString &text, qint64 chars, bool qt)
{
    if (qt)
        return chars;
    qint64 units = 0;
    for (qint64 c = 0; c < chars && units < text.size(); ++c)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return units;
}
qint64 fromUtf16(const QString &text, qint64 units, bool qt)
{
    if (qt)
        return units;
    qint64 chars = 0;
    for (qint64 u = 0; u < units && u < text.size(); ++chars)
        u += (text.at(u).isHighSurrogate() && u + 1 < text.size()) ? 2 : 1;
    return chars;
}

QString textOf(AtspiText *text, bool *ok)
{
    Error err;
    const gint count = atspilibrary::functions().atspi_text_get_character_count(text, &err);
    if (err) {
        *ok = false;
        return {};
    }
    const QString value = takeString(atspilibrary::functions().atspi_text_get_text(text, 0, count, &err));
    *ok = !err;
    return value;
}

std::optional<QRectF> rectOfAtspi(AtspiRect *r)
{
    if (!r)
        return std::nullopt;
    std::optional<QRectF> out;
    if (r->width > 0 && r->height > 0)
        out = QRectF(r->x, r->y, r->width, r->height);
    g_free(r);
    return out;
}

std::optional<std::pair<gint, gint>> toolkitRange(AtspiText *text, TextRange range, bool qt)
{
    if (qt)
        return std::pair<gint, gint>(gint(range.location), gint(range.location + range.length));
    bool ok = false;
    const QString value = textOf(text, &ok);
    if (!ok)
        return std::nullopt;
    return std::pair<gint, gint>(gint(fromUtf16(value, range.location, qt)),
                                 gint(fromUtf16(value, range.location + range.length, qt)));
}

atspibus::ObjectRef objectRefOf(AtspiAccessible *a)
{
    const AtspiObject *o = ATSPI_OBJECT(a);
    return atspibus::ObjectRef{QByteArray(o->app && o->app->bus_name ? o->app->bus_name : ""),
                               QByteArray(o->path ? o->path : "")};
}

} // namespace atspiaccess
