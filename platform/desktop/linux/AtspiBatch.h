#pragma once
// Calls to other applications' accessibility objects straight over the
// accessibility bus (libdbus, on libatspi's own connection), many at a time.
// A batch sends its calls without waiting for each answer (at most kInFlight
// unanswered at once) and hands every answer, in the order the calls were
// sent, to that call's continuation, which may add calls of its own. A read
// of many elements so costs about one round trip per step of the read, not
// one per element and attribute.
//
// Every call is bounded by the time-out per call. A call that runs out of
// time stops the batch: stalled() turns true, the calls not yet answered are
// dropped and their continuations never run. Used only on the thread that
// owns the accessibility connection (the accessibility service's worker).

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>

struct DBusConnection;
struct DBusMessage;
struct DBusPendingCall;

namespace atspibus {

inline constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
inline constexpr char kAction[] = "org.a11y.atspi.Action";
inline constexpr char kComponent[] = "org.a11y.atspi.Component";
inline constexpr char kDocument[] = "org.a11y.atspi.Document";
inline constexpr char kText[] = "org.a11y.atspi.Text";
// The path of an application's own object, and of "no object".
inline constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";
inline constexpr char kNullPath[] = "/org/a11y/atspi/null";

// An object on the accessibility bus: its application's bus name and its path.
struct ObjectRef {
    QByteArray bus;
    QByteArray path;
    bool isNull() const { return bus.isEmpty() || path.isEmpty() || path == kNullPath; }
    bool isApplication() const { return path == kRootPath; }
    bool operator==(const ObjectRef &) const = default;
};

using Argument = std::variant<qint32, quint32, QByteArray>;

class Batch {
public:
    static constexpr int kInFlight = 128;
    // The answer, or an error message, or null when the call could not be
    // sent; the readers below give none for anything but a fitting answer.
    using Then = std::function<void(DBusMessage *answer)>;

    Batch(DBusConnection *connection, int timeoutMs);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    void call(const ObjectRef &object, const char *interface, const char *method,
              std::initializer_list<Argument> arguments, Then then);
    // A property (org.freedesktop.DBus.Properties.Get); the readers read
    // through the answer's variant.
    void property(const ObjectRef &object, const char *interface, const char *name, Then then);
    // Sends and answers every call, those the continuations add included.
    void run();

    bool stalled() const { return m_stalled; }
    // How many calls were sent (for the benchmarks).
    int sent() const { return m_sentCount; }

private:
    struct Queued {
        DBusMessage *message;
        Then then;
    };
    struct Sent {
        DBusPendingCall *pending;
        Then then;
    };
    void drop();

    DBusConnection *m_connection;
    int m_timeoutMs;
    std::deque<Queued> m_queue;
    std::deque<Sent> m_sent;
    bool m_stalled = false;
    int m_sentCount = 0;
};

// Whether the answer is an error that means "no such call (or property) on this object".
bool isUnknownMethod(DBusMessage *answer);

// Readers of an answer: none for an error, a missing answer or another type.
std::optional<QString> stringOf(DBusMessage *answer); // s
std::optional<qint32> intOf(DBusMessage *answer); // i
std::optional<quint32> uintOf(DBusMessage *answer); // u
std::optional<bool> boolOf(DBusMessage *answer); // b
std::optional<ObjectRef> refOf(DBusMessage *answer); // (so)
std::optional<QList<ObjectRef>> refsOf(DBusMessage *answer); // a(so)
std::optional<QStringList> stringsOf(DBusMessage *answer); // as
std::optional<quint64> statesOf(DBusMessage *answer); // au: bit n of word n / 32
std::optional<QRect> rectOf(DBusMessage *answer); // (iiii)
std::optional<std::pair<qint32, qint32>> rangeOf(DBusMessage *answer); // ii
std::optional<QList<std::pair<QString, QString>>> pairsOf(DBusMessage *answer); // a{ss}, in the order sent
std::optional<QStringList> actionNamesOf(DBusMessage *answer); // a(sss): the first of each

} // namespace atspibus
