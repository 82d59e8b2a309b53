#include "platform/desktop/linux/AtspiFieldCalls.h"

#include "platform/desktop/linux/AtspiLibrary.h"

#include "platform/desktop/linux/AtspiBatch.h"

#include <QElapsedTimer>
#include <QHash>

namespace atspifield {

namespace {

using atspibus::kAccessible;
constexpr const char *kText = kTextInterface;
constexpr char kEditableText[] = "org.a11y.atspi.EditableText";

DBusConnection *connectionOf(AtspiAccessible *element)
{
    const AtspiObject *o = ATSPI_OBJECT(element);
    return o->app && o->app->bus ? o->app->bus : atspilibrary::functions().atspi_get_a11y_bus();
}

DBusMessage *newCall(AtspiAccessible *element, const char *interface, const char *name)
{
    const AtspiObject *o = ATSPI_OBJECT(element);
    if (!o->app || !o->app->bus_name || !o->path)
        return nullptr;
    return dbus_message_new_method_call(o->app->bus_name, o->path, interface, name);
}

} // namespace

Calls::~Calls()
{
    for (Call &c : m_calls) {
        if (c.pending) {
            dbus_pending_call_cancel(c.pending);
            dbus_pending_call_unref(c.pending);
        }
        if (c.message)
            dbus_message_unref(c.message);
        if (c.answer)
            dbus_message_unref(c.answer);
    }
}

int Calls::add(AtspiAccessible *element, DBusMessage *message)
{
    Call c;
    c.connection = connectionOf(element);
    c.message = message;
    m_calls.push_back(c);
    return int(m_calls.size()) - 1;
}

int Calls::method(AtspiAccessible *element, const char *interface, const char *name)
{
    return add(element, newCall(element, interface, name));
}

int Calls::method(AtspiAccessible *element, const char *interface, const char *name, qint32 a)
{
    DBusMessage *m = newCall(element, interface, name);
    if (m) {
        const dbus_int32_t first = a;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &first, DBUS_TYPE_INVALID);
    }
    return add(element, m);
}

int Calls::method(AtspiAccessible *element, const char *interface, const char *name, qint32 a, qint32 b)
{
    DBusMessage *m = newCall(element, interface, name);
    if (m) {
        const dbus_int32_t first = a;
        const dbus_int32_t second = b;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &second, DBUS_TYPE_INVALID);
    }
    return add(element, m);
}

int Calls::methodWithType(AtspiAccessible *element, const char *interface, const char *name, quint32 type)
{
    DBusMessage *m = newCall(element, interface, name);
    if (m) {
        const dbus_uint32_t t = type;
        dbus_message_append_args(m, DBUS_TYPE_UINT32, &t, DBUS_TYPE_INVALID);
    }
    return add(element, m);
}

int Calls::methodWithType(AtspiAccessible *element, const char *interface, const char *name, qint32 a, qint32 b,
                          quint32 type)
{
    DBusMessage *m = newCall(element, interface, name);
    if (m) {
        const dbus_int32_t first = a;
        const dbus_int32_t second = b;
        const dbus_uint32_t t = type;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &first, DBUS_TYPE_INT32, &second, DBUS_TYPE_UINT32, &t,
                                 DBUS_TYPE_INVALID);
    }
    return add(element, m);
}

int Calls::insertText(AtspiAccessible *element, qint32 position, const QByteArray &utf8, qint32 length)
{
    DBusMessage *m = newCall(element, kEditableText, "InsertText");
    if (m) {
        const dbus_int32_t at = position;
        const char *text = utf8.constData();
        const dbus_int32_t n = length;
        dbus_message_append_args(m, DBUS_TYPE_INT32, &at, DBUS_TYPE_STRING, &text, DBUS_TYPE_INT32, &n,
                                 DBUS_TYPE_INVALID);
    }
    return add(element, m);
}

int Calls::deleteText(AtspiAccessible *element, qint32 start, qint32 end)
{
    return method(element, kEditableText, "DeleteText", start, end);
}

int Calls::property(AtspiAccessible *element, const char *interface, const char *name)
{
    DBusMessage *m = newCall(element, "org.freedesktop.DBus.Properties", "Get");
    if (m)
        dbus_message_append_args(m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    return add(element, m);
}

int Calls::processOf(AtspiAccessible *element)
{
    const AtspiObject *o = ATSPI_OBJECT(element);
    DBusMessage *m = nullptr;
    if (o->app && o->app->bus_name) {
        m = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         "GetConnectionUnixProcessID");
        const char *name = o->app->bus_name;
        if (m)
            dbus_message_append_args(m, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    }
    Call c;
    c.connection = atspilibrary::functions().atspi_get_a11y_bus();
    c.message = m;
    m_calls.push_back(c);
    return int(m_calls.size()) - 1;
}

void Calls::run()
{
    for (Call &c : m_calls) {
        if (!c.message || c.pending || c.answer || !c.connection)
            continue;
        if (!dbus_connection_send_with_reply(c.connection, c.message, &c.pending, m_timeoutMs))
            c.pending = nullptr;
    }
    for (Call &c : m_calls) {
        if (!c.pending)
            continue;
        dbus_pending_call_block(c.pending);
        c.answer = dbus_pending_call_steal_reply(c.pending);
        dbus_pending_call_unref(c.pending);
        c.pending = nullptr;
    }
}

DBusMessage *Calls::answer(int call) const
{
    return call >= 0 && size_t(call) < m_calls.size() ? m_calls[size_t(call)].answer : nullptr;
}

// The answers are read as a batch reads them.
std::optional<quint32> Calls::uintOf(int call) const
{
    return atspibus::uintOf(answer(call));
}

std::optional<qint32> Calls::intOf(int call) const
{
    return atspibus::intOf(answer(call));
}

std::optional<bool> Calls::boolOf(int call) const
{
    return atspibus::boolOf(answer(call));
}

std::optional<QString> Calls::stringOf(int call) const
{
    return atspibus::stringOf(answer(call));
}

std::optional<std::pair<qint32, qint32>> Calls::pairOf(int call) const
{
    return atspibus::rangeOf(answer(call));
}

std::optional<QStringList> Calls::stringsOf(int call) const
{
    return atspibus::stringsOf(answer(call));
}

std::optional<QRect> Calls::boxOf(int call) const
{
    DBusMessage *a = answer(call);
    if (const std::optional<QRect> r = atspibus::rectOf(a))
        return r;
    DBusMessageIter it;
    if (!a || dbus_message_get_type(a) != DBUS_MESSAGE_TYPE_METHOD_RETURN || !dbus_message_iter_init(a, &it))
        return std::nullopt;
    dbus_int32_t v[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INT32)
            return std::nullopt;
        dbus_message_iter_get_basic(&it, &v[i]);
        if (i < 3 && !dbus_message_iter_next(&it))
            return std::nullopt;
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

std::optional<bool> Calls::hasState(int call, AtspiStateType state) const
{
    const std::optional<quint64> states = atspibus::statesOf(answer(call));
    if (!states)
        return std::nullopt;
    return ((*states >> int(state)) & 1u) != 0;
}

FieldRead::FieldRead(Calls &calls, AtspiAccessible *element)
    : m_calls(calls), m_role(calls.method(element, kAccessible, "GetRole")),
      m_state(calls.method(element, kAccessible, "GetState")),
      m_interfaces(calls.method(element, kAccessible, "GetInterfaces")),
      // The whole text: -1 is the end for every toolkit's bridge.
      m_text(calls.method(element, kText, "GetText", 0, -1)),
      m_selections(calls.method(element, kText, "GetNSelections")),
      m_selection(calls.method(element, kText, "GetSelection", 0)),
      m_caret(calls.property(element, kText, "CaretOffset"))
{}

FieldReading FieldRead::read() const
{
    FieldReading r;
    const std::optional<quint32> role = m_calls.uintOf(m_role);
    if (!role)
        return r;
    r.exists = true;
    r.role = AtspiRole(*role);
    r.focused = m_calls.hasState(m_state, ATSPI_STATE_FOCUSED);
    r.editable = m_calls.hasState(m_state, ATSPI_STATE_EDITABLE).value_or(false);
    if (const std::optional<bool> enabled = m_calls.hasState(m_state, ATSPI_STATE_ENABLED))
        r.enabled = *enabled || m_calls.hasState(m_state, ATSPI_STATE_SENSITIVE).value_or(false);
    if (const std::optional<QStringList> interfaces = m_calls.stringsOf(m_interfaces)) {
        for (const QString &i : *interfaces) {
            r.hasText = r.hasText || i == QLatin1String(kText);
            r.hasEditableText = r.hasEditableText || i == QLatin1String(kEditableText);
        }
    }
    if (!r.hasText)
        return r;
    r.text = m_calls.stringOf(m_text);
    if (m_calls.intOf(m_selections).value_or(0) > 0)
        r.selection = m_calls.pairOf(m_selection);
    r.caret = m_calls.intOf(m_caret);
    return r;
}

namespace {

struct JoinWatch {
    DBusConnection *bus = nullptr;
    quint64 count = 0;
    QElapsedTimer sinceLast;
};

DBusHandlerResult countJoins(DBusConnection *, DBusMessage *message, void *data)
{
    auto *watch = static_cast<JoinWatch *>(data);
    if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID)
            && name && name[0] == ':' && after && after[0] != '\0') {
            ++watch->count;
            watch->sinceLast.start();
        }
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

} // namespace

BusJoins busJoins()
{
    // One watch per process, on the thread that owns the connection.
    static JoinWatch watch;
    DBusConnection *bus = atspilibrary::functions().atspi_get_a11y_bus();
    if (!bus)
        return {};
    if (watch.bus != bus) {
        DBusError error;
        dbus_error_init(&error);
        dbus_bus_add_match(bus,
                           "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                           "member='NameOwnerChanged'",
                           &error);
        if (dbus_error_is_set(&error)) {
            dbus_error_free(&error);
            return {};
        }
        if (!dbus_connection_add_filter(bus, countJoins, &watch, nullptr))
            return {};
        watch.bus = bus;
        watch.sinceLast.start();
    }
    // What has arrived is read and handed out (the accessibility library's
    // own handlers see their messages as from its loop).
    dbus_connection_read_write(bus, 0);
    while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {}
    return {watch.count, watch.sinceLast.elapsed()};
}

namespace {
struct OffTheBus {
    quint64 joins = 0;
    QElapsedTimer since;
};
// Worker thread only.
QHash<qint64, OffTheBus> &offTheBus()
{
    static QHash<qint64, OffTheBus> records;
    return records;
}
} // namespace

bool knownOffTheBus(qint64 pid)
{
    const auto found = offTheBus().constFind(pid);
    if (found == offTheBus().cend() || found->since.elapsed() >= 60000)
        return false;
    const BusJoins joins = busJoins();
    return joins.msSinceLast && joins.count == found->joins;
}

void noteOffTheBus(qint64 pid, bool off)
{
    if (!off) {
        offTheBus().remove(pid);
        return;
    }
    const BusJoins joins = busJoins();
    // Right after a join its application may not be on the desktop yet.
    if (!joins.msSinceLast || *joins.msSinceLast < 1000) {
        offTheBus().remove(pid);
        return;
    }
    if (offTheBus().size() > 64)
        offTheBus().clear();
    OffTheBus &record = offTheBus()[pid];
    record.joins = joins.count;
    record.since.start();
}

} // namespace atspifield
