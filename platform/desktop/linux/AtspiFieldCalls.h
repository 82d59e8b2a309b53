#pragma once
// Reads and writes of one text field of another application straight over
// the accessibility bus (libdbus, on the connections libatspi keeps), with
// every call of a step sent before the first answer is waited for: reading a
// field's role, state, interfaces, text, selection and caret (and whether it
// still has the focus, and which process owns it) costs one round trip
// instead of one per attribute. Used only on the thread that owns the
// accessibility connection (the accessibility service's worker).

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

#undef signals // GLib headers use the word
#include <atspi/atspi.h>
#include <dbus/dbus.h>

namespace atspifield {

inline constexpr char kTextInterface[] = "org.a11y.atspi.Text";

// Calls to other processes sent together and answered in the order sent.
// Each call waits at most the time-out; an answer that is an error, or none,
// reads as no value.
class Calls {
public:
    explicit Calls(int timeoutMs) : m_timeoutMs(timeoutMs) {}
    ~Calls();
    Calls(const Calls &) = delete;
    Calls &operator=(const Calls &) = delete;

    // A method of the element's interface; the index of its answer.
    int method(AtspiAccessible *element, const char *interface, const char *name);
    int method(AtspiAccessible *element, const char *interface, const char *name, qint32 a);
    int method(AtspiAccessible *element, const char *interface, const char *name, qint32 a, qint32 b);
    // Methods taking a coordinate type (Component.GetExtents) and a range
    // with one (Text.GetRangeExtents).
    int methodWithType(AtspiAccessible *element, const char *interface, const char *name, quint32 type);
    int methodWithType(AtspiAccessible *element, const char *interface, const char *name, qint32 a, qint32 b,
                       quint32 type);
    // A property of the element's interface (org.freedesktop.DBus.Properties.Get).
    int property(AtspiAccessible *element, const char *interface, const char *name);
    // The process of the connection that owns the element (asked of the bus).
    int processOf(AtspiAccessible *element);
    // EditableText.InsertText and DeleteText.
    int insertText(AtspiAccessible *element, qint32 position, const QByteArray &utf8, qint32 length);
    int deleteText(AtspiAccessible *element, qint32 start, qint32 end);
    // Adds a prepared call to the element's connection (the message is taken).
    int add(AtspiAccessible *element, DBusMessage *message);

    // Sends every call not sent yet, then waits for their answers.
    void run();

    // Readers of an answer (none for an error, no answer or another type).
    std::optional<quint32> uintOf(int call) const;
    std::optional<qint32> intOf(int call) const; // also through a property's variant
    std::optional<bool> boolOf(int call) const;
    std::optional<QString> stringOf(int call) const;
    std::optional<std::pair<qint32, qint32>> pairOf(int call) const; // (ii)
    std::optional<QStringList> stringsOf(int call) const; // as
    // A box: (iiii) as Component.GetExtents answers, or iiii as
    // Text.GetRangeExtents does.
    std::optional<QRect> boxOf(int call) const;
    // GetState's answer: whether the state is in the set.
    std::optional<bool> hasState(int call, AtspiStateType state) const;

private:
    struct Call {
        DBusConnection *connection = nullptr;
        DBusMessage *message = nullptr;
        DBusPendingCall *pending = nullptr;
        DBusMessage *answer = nullptr;
    };
    DBusMessage *answer(int call) const;

    int m_timeoutMs;
    std::vector<Call> m_calls;
};

// What one exchange read of a field: the ElementState's text part.
struct FieldReading {
    bool exists = false;
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::optional<bool> focused;
    bool editable = false;
    std::optional<bool> enabled; // none when the state set could not be read
    bool hasText = false;
    bool hasEditableText = false;
    std::optional<QString> text;
    std::optional<std::pair<qint32, qint32>> selection; // the first, in characters as the toolkit counts
    std::optional<qint32> caret;
};

// Adds the calls of one field reading to `calls`; read() gives it once they
// have run.
class FieldRead {
public:
    FieldRead(Calls &calls, AtspiAccessible *element);
    FieldReading read() const;

private:
    const Calls &m_calls;
    int m_role, m_state, m_interfaces, m_text, m_selections, m_selection, m_caret;
};

// The connections that joined the accessibility bus, from the bus's own
// announcements (NameOwnerChanged of a new unique name): an application must
// join before it can show on the desktop. The first call starts the watch
// (one round trip); later ones read only what has already arrived.
struct BusJoins {
    quint64 count = 0;
    // Since the last join, or since the watch began (none: no watch).
    std::optional<qint64> msSinceLast;
};
BusJoins busJoins();

// Processes found off the accessibility bus: one stays off it, without asking
// the desktop again, until a connection joins the bus, when the last join
// before it was at least a second old (time for its application to show on
// the desktop) and for at most a minute (a desktop that failed to answer is
// asked again then).
bool knownOffTheBus(qint64 pid);
// Records the answer of a look-up on the desktop.
void noteOffTheBus(qint64 pid, bool off);

} // namespace atspifield
