#include "platform/desktop/linux/AtspiBatch.h"

#include <dbus/dbus.h>

#include <cstring>

namespace atspibus {

namespace {

bool isTimeout(DBusMessage *answer)
{
    if (!answer || dbus_message_get_type(answer) != DBUS_MESSAGE_TYPE_ERROR)
        return false;
    const char *name = dbus_message_get_error_name(answer);
    return name
        && (std::strcmp(name, DBUS_ERROR_NO_REPLY) == 0 || std::strcmp(name, DBUS_ERROR_TIMEOUT) == 0
            || std::strcmp(name, DBUS_ERROR_TIMED_OUT) == 0);
}

// The first value of an answer, read through a variant (a property's answer).
bool firstValue(DBusMessage *answer, DBusMessageIter &value)
{
    if (!answer || dbus_message_get_type(answer) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
        return false;
    if (!dbus_message_iter_init(answer, &value))
        return false;
    if (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&value, &inner);
        value = inner;
    }
    return true;
}

QString stringAt(DBusMessageIter &it)
{
    const char *s = nullptr;
    dbus_message_iter_get_basic(&it, &s);
    return QString::fromUtf8(s ? s : "");
}

std::optional<ObjectRef> refAt(DBusMessageIter &it)
{
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter fields;
    dbus_message_iter_recurse(&it, &fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING)
        return std::nullopt;
    const char *bus = nullptr;
    dbus_message_iter_get_basic(&fields, &bus);
    if (!dbus_message_iter_next(&fields) || dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH)
        return std::nullopt;
    const char *path = nullptr;
    dbus_message_iter_get_basic(&fields, &path);
    return ObjectRef{QByteArray(bus ? bus : ""), QByteArray(path ? path : "")};
}

// Hands each item of the answer's first value, an array, to `each` for as
// long as the items have the type; false when the value is no array.
template<typename Each>
bool eachItem(DBusMessage *answer, int type, Each each)
{
    DBusMessageIter it;
    if (!firstValue(answer, it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
        return false;
    DBusMessageIter items;
    dbus_message_iter_recurse(&it, &items);
    while (dbus_message_iter_get_arg_type(&items) == type) {
        each(items);
        dbus_message_iter_next(&items);
    }
    return true;
}

template<typename T, int Type>
std::optional<T> basicOf(DBusMessage *answer)
{
    DBusMessageIter it;
    if (!firstValue(answer, it) || dbus_message_iter_get_arg_type(&it) != Type)
        return std::nullopt;
    T value{};
    dbus_message_iter_get_basic(&it, &value);
    return value;
}

} // namespace

Batch::Batch(DBusConnection *connection, int timeoutMs) : m_connection(connection), m_timeoutMs(timeoutMs) {}

Batch::~Batch()
{
    drop();
}

void Batch::call(const ObjectRef &object, const char *interface, const char *method,
                 std::initializer_list<Argument> arguments, Then then)
{
    if (m_stalled || !m_connection || object.isNull())
        return;
    DBusMessage *message = dbus_message_new_method_call(object.bus.constData(), object.path.constData(), interface,
                                                        method);
    if (!message)
        return;
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    for (const Argument &argument : arguments) {
        if (const auto *i = std::get_if<qint32>(&argument)) {
            const dbus_int32_t v = *i;
            dbus_message_iter_append_basic(&it, DBUS_TYPE_INT32, &v);
        } else if (const auto *u = std::get_if<quint32>(&argument)) {
            const dbus_uint32_t v = *u;
            dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &v);
        } else {
            const char *s = std::get<QByteArray>(argument).constData();
            dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &s);
        }
    }
    m_queue.push_back(Queued{message, std::move(then)});
}

void Batch::property(const ObjectRef &object, const char *interface, const char *name, Then then)
{
    call(object, "org.freedesktop.DBus.Properties", "Get", {QByteArray(interface), QByteArray(name)}, std::move(then));
}

void Batch::run()
{
    while (!m_stalled && (!m_queue.empty() || !m_sent.empty())) {
        bool wrote = false;
        while (!m_queue.empty() && int(m_sent.size()) < kInFlight) {
            Queued next = std::move(m_queue.front());
            m_queue.pop_front();
            DBusPendingCall *pending = nullptr;
            const bool ok = dbus_connection_send_with_reply(m_connection, next.message, &pending, m_timeoutMs);
            dbus_message_unref(next.message);
            if (!ok || !pending) {
                // Out of memory or the connection is gone: the call fails.
                if (pending)
                    dbus_pending_call_unref(pending);
                next.then(nullptr);
                continue;
            }
            ++m_sentCount;
            wrote = true;
            m_sent.push_back(Sent{pending, std::move(next.then)});
        }
        if (wrote)
            dbus_connection_flush(m_connection);
        if (m_sent.empty())
            continue;
        Sent oldest = std::move(m_sent.front());
        m_sent.pop_front();
        dbus_pending_call_block(oldest.pending);
        DBusMessage *answer = dbus_pending_call_steal_reply(oldest.pending);
        dbus_pending_call_unref(oldest.pending);
        if (isTimeout(answer)) {
            m_stalled = true;
        } else {
            oldest.then(answer);
        }
        if (answer)
            dbus_message_unref(answer);
    }
    drop();
}

void Batch::drop()
{
    for (Sent &s : m_sent) {
        dbus_pending_call_cancel(s.pending);
        dbus_pending_call_unref(s.pending);
    }
    m_sent.clear();
    for (Queued &q : m_queue)
        dbus_message_unref(q.message);
    m_queue.clear();
}

bool isUnknownMethod(DBusMessage *answer)
{
    if (!answer || dbus_message_get_type(answer) != DBUS_MESSAGE_TYPE_ERROR)
        return false;
    const char *name = dbus_message_get_error_name(answer);
    return name
        && (std::strcmp(name, DBUS_ERROR_UNKNOWN_METHOD) == 0 || std::strcmp(name, DBUS_ERROR_UNKNOWN_INTERFACE) == 0
            || std::strcmp(name, DBUS_ERROR_NOT_SUPPORTED) == 0 || std::strcmp(name, DBUS_ERROR_UNKNOWN_PROPERTY) == 0);
}

std::optional<QString> stringOf(DBusMessage *answer)
{
    DBusMessageIter it;
    if (!firstValue(answer, it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING)
        return std::nullopt;
    return stringAt(it);
}

std::optional<qint32> intOf(DBusMessage *answer)
{
    return basicOf<dbus_int32_t, DBUS_TYPE_INT32>(answer);
}

std::optional<quint32> uintOf(DBusMessage *answer)
{
    return basicOf<dbus_uint32_t, DBUS_TYPE_UINT32>(answer);
}

std::optional<bool> boolOf(DBusMessage *answer)
{
    const std::optional<dbus_bool_t> b = basicOf<dbus_bool_t, DBUS_TYPE_BOOLEAN>(answer);
    if (!b)
        return std::nullopt;
    return *b != 0;
}

std::optional<ObjectRef> refOf(DBusMessage *answer)
{
    DBusMessageIter it;
    if (!firstValue(answer, it))
        return std::nullopt;
    return refAt(it);
}

std::optional<QList<ObjectRef>> refsOf(DBusMessage *answer)
{
    QList<ObjectRef> out;
    if (!eachItem(answer, DBUS_TYPE_STRUCT, [&out](DBusMessageIter &item) {
            if (std::optional<ObjectRef> ref = refAt(item))
                out.append(std::move(*ref));
        }))
        return std::nullopt;
    return out;
}

std::optional<QStringList> stringsOf(DBusMessage *answer)
{
    QStringList out;
    if (!eachItem(answer, DBUS_TYPE_STRING, [&out](DBusMessageIter &item) { out.append(stringAt(item)); }))
        return std::nullopt;
    return out;
}

std::optional<quint64> statesOf(DBusMessage *answer)
{
    quint64 states = 0;
    int word = 0;
    if (!eachItem(answer, DBUS_TYPE_UINT32, [&](DBusMessageIter &item) {
            dbus_uint32_t bits = 0;
            dbus_message_iter_get_basic(&item, &bits);
            if (word < 2)
                states |= quint64(bits) << (32 * word);
            ++word;
        }))
        return std::nullopt;
    return states;
}

std::optional<QRect> rectOf(DBusMessage *answer)
{
    DBusMessageIter it;
    if (!firstValue(answer, it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRUCT)
        return std::nullopt;
    DBusMessageIter fields;
    dbus_message_iter_recurse(&it, &fields);
    dbus_int32_t v[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_INT32)
            return std::nullopt;
        dbus_message_iter_get_basic(&fields, &v[i]);
        dbus_message_iter_next(&fields);
    }
    return QRect(v[0], v[1], v[2], v[3]);
}

std::optional<std::pair<qint32, qint32>> rangeOf(DBusMessage *answer)
{
    DBusMessageIter it;
    if (!firstValue(answer, it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INT32)
        return std::nullopt;
    dbus_int32_t start = 0, end = 0;
    dbus_message_iter_get_basic(&it, &start);
    if (!dbus_message_iter_next(&it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INT32)
        return std::nullopt;
    dbus_message_iter_get_basic(&it, &end);
    return std::pair<qint32, qint32>{start, end};
}

std::optional<QList<std::pair<QString, QString>>> pairsOf(DBusMessage *answer)
{
    QList<std::pair<QString, QString>> out;
    if (!eachItem(answer, DBUS_TYPE_DICT_ENTRY, [&out](DBusMessageIter &item) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&item, &entry);
            if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
                return;
            const QString name = stringAt(entry);
            if (dbus_message_iter_next(&entry) && dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING)
                out.append({name, stringAt(entry)});
        }))
        return std::nullopt;
    return out;
}

std::optional<QStringList> actionNamesOf(DBusMessage *answer)
{
    QStringList out;
    if (!eachItem(answer, DBUS_TYPE_STRUCT, [&out](DBusMessageIter &item) {
            DBusMessageIter fields;
            dbus_message_iter_recurse(&item, &fields);
            out.append(dbus_message_iter_get_arg_type(&fields) == DBUS_TYPE_STRING ? stringAt(fields) : QString());
        }))
        return std::nullopt;
    return out;
}

} // namespace atspibus
