// The walks' tree over the accessibility protocol, against a scripted
// toolkit: an application's objects served by this process on a private
// session bus (QtDBus) while the tree reads them from a thread of its own
// over its own connection. Reads ahead answer as reads one by one and cover
// the walk's reads; a level's reads go out together; a password field's text
// is never asked for; a toolkit without the children list; a silent element
// stalls the walk; one failed read leaves only its field; the press's action.

#include "platform/desktop/linux/AtspiTree.h"

#include "support/TestRunner.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atspi/atspi-constants.h>
#include <dbus/dbus.h>

#include <functional>

namespace {

struct Ref {
    QString bus;
    QDBusObjectPath path;
};
struct Extents {
    int x = 0, y = 0, width = 0, height = 0;
};
struct ActionEntry {
    QString name, description, keys;
};

} // namespace

Q_DECLARE_METATYPE(Ref)
Q_DECLARE_METATYPE(Extents)
Q_DECLARE_METATYPE(ActionEntry)

namespace {

QDBusArgument &operator<<(QDBusArgument &a, const Ref &r)
{
    a.beginStructure();
    a << r.bus << r.path;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, Ref &r)
{
    a.beginStructure();
    a >> r.bus >> r.path;
    a.endStructure();
    return a;
}
QDBusArgument &operator<<(QDBusArgument &a, const Extents &e)
{
    a.beginStructure();
    a << e.x << e.y << e.width << e.height;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, Extents &e)
{
    a.beginStructure();
    a >> e.x >> e.y >> e.width >> e.height;
    a.endStructure();
    return a;
}
QDBusArgument &operator<<(QDBusArgument &a, const ActionEntry &e)
{
    a.beginStructure();
    a << e.name << e.description << e.keys;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, ActionEntry &e)
{
    a.beginStructure();
    a >> e.name >> e.description >> e.keys;
    a.endStructure();
    return a;
}

const QString kPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

// One object of the scripted application.
struct FakeObject {
    AtspiRole role = ATSPI_ROLE_PANEL;
    QString name;
    QStringList children; // paths
    QString parent; // path
    QList<AtspiStateType> states{ATSPI_STATE_ENABLED, ATSPI_STATE_SHOWING};
    std::optional<QString> text; // the Text interface, when set
    std::optional<std::pair<int, int>> selection;
    Extents extents{0, 0, 10, 10};
    QString hitAt; // what a hit test on it answers (path)
    QStringList actions;
};

// The application's side: answers the protocol from its objects, records
// every call, and answers a moment later (so calls sent together are seen
// together).
class FakeToolkit : public QDBusVirtualObject {
public:
    QMap<QString, FakeObject> objects;
    bool childrenList = true; // GetChildren offered
    bool identifiers = true; // the "AccessibleId" property known
    QSet<QString> silent; // never answer calls on these paths
    QSet<QString> brokenRole; // GetRole answers an error
    QStringList calls; // "path interface.member"
    int replyDelayMs = 0; // how long each answer waits
    int inFlight = 0;
    int mostInFlight = 0;
    QList<int> doneActions;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString path = message.path();
        calls << path + QLatin1Char(' ') + message.interface() + QLatin1Char('.') + message.member()
                + (message.member() == QLatin1String("Get") ? QLatin1Char(' ') + message.arguments().value(1).toString()
                                                            : QString());
        if (silent.contains(path))
            return true;
        ++inFlight;
        mostInFlight = std::max(mostInFlight, inFlight);
        const QDBusMessage reply = answer(message);
        QDBusConnection c = connection;
        QTimer::singleShot(replyDelayMs, [this, c, reply]() mutable {
            --inFlight;
            c.send(reply);
        });
        return true;
    }

    QString bus;

private:
    QVariant ref(const QString &path) const
    {
        return QVariant::fromValue(
            Ref{bus, QDBusObjectPath(path.isEmpty() ? QStringLiteral("/org/a11y/atspi/null") : path)});
    }

    QDBusMessage answer(const QDBusMessage &m)
    {
        const auto unknown = [&m] {
            return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("no"));
        };
        if (!objects.contains(m.path()))
            return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), QStringLiteral("no"));
        const FakeObject &o = objects[m.path()];
        const QString member = m.member();
        const QVariantList args = m.arguments();
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
            const QString name = args.value(1).toString();
            QVariant v;
            if (name == QLatin1String("Name"))
                v = o.name;
            else if (name == QLatin1String("AccessibleId") && !identifiers)
                return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                          QStringLiteral("no"));
            else if (name == QLatin1String("Description") || name == QLatin1String("AccessibleId"))
                v = QString();
            else if (name == QLatin1String("ChildCount"))
                v = int(o.children.size());
            else if (name == QLatin1String("Parent"))
                v = ref(o.parent);
            else
                return unknown();
            return m.createReply(QVariant::fromValue(QDBusVariant(v)));
        }
        if (m.interface() == QLatin1String("org.a11y.atspi.Accessible")) {
            if (member == QLatin1String("GetRole")) {
                if (brokenRole.contains(m.path()))
                    return m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("x"));
                return m.createReply(uint(o.role));
            }
            if (member == QLatin1String("GetInterfaces")) {
                QStringList list{QStringLiteral("org.a11y.atspi.Accessible"),
                                 QStringLiteral("org.a11y.atspi.Component")};
                if (o.text)
                    list << QStringLiteral("org.a11y.atspi.Text");
                return m.createReply(list);
            }
            if (member == QLatin1String("GetState")) {
                QList<uint> words{0, 0};
                for (AtspiStateType s : o.states)
                    words[int(s) / 32] |= 1u << (int(s) % 32);
                return m.createReply(QVariant::fromValue(words));
            }
            if (member == QLatin1String("GetChildren")) {
                if (!childrenList)
                    return unknown();
                QList<Ref> refs;
                for (const QString &c : o.children)
                    refs << Ref{bus, QDBusObjectPath(c)};
                return m.createReply(QVariant::fromValue(refs));
            }
            if (member == QLatin1String("GetChildAtIndex"))
                return m.createReply(ref(o.children.value(args.value(0).toInt())));
            if (member == QLatin1String("GetLocalizedRoleName"))
                return m.createReply(QStringLiteral("role %1").arg(int(o.role)));
            if (member == QLatin1String("GetAttributes"))
                return m.createReply(QVariant::fromValue(QMap<QString, QString>{}));
            return unknown();
        }
        if (m.interface() == QLatin1String("org.a11y.atspi.Text")) {
            if (!o.text)
                return unknown();
            if (member == QLatin1String("GetText")) {
                const int start = args.value(0).toInt();
                const int end = args.value(1).toInt();
                return m.createReply(o.text->mid(start, end < 0 ? -1 : end - start));
            }
            if (member == QLatin1String("GetNSelections"))
                return m.createReply(o.selection ? 1 : 0);
            if (member == QLatin1String("GetSelection") && o.selection)
                return m.createReply(QVariantList{o.selection->first, o.selection->second});
            return unknown();
        }
        if (m.interface() == QLatin1String("org.a11y.atspi.Component")) {
            if (member == QLatin1String("GetExtents"))
                return m.createReply(QVariant::fromValue(o.extents));
            if (member == QLatin1String("GetAccessibleAtPoint"))
                return m.createReply(ref(o.hitAt));
            return unknown();
        }
        if (m.interface() == QLatin1String("org.a11y.atspi.Action")) {
            if (member == QLatin1String("GetActions")) {
                QList<ActionEntry> list;
                for (const QString &a : o.actions)
                    list << ActionEntry{a, QString(), QString()};
                return m.createReply(QVariant::fromValue(list));
            }
            if (member == QLatin1String("GetKeyBinding"))
                return m.createReply(QString());
            if (member == QLatin1String("DoAction")) {
                doneActions << args.value(0).toInt();
                return m.createReply(true);
            }
        }
        return unknown();
    }
};

// A node's reads as one line, for comparing two walks.
QString describe(AccessibleTree &tree, const NodeRef &node)
{
    QStringList parts;
    for (const char *a : {"AXRole", "AXTitle", "AXValue", "AXSelectedText"})
        parts << QString::fromLatin1(a) + QLatin1Char('=')
                + tree.text(node, QString::fromLatin1(a)).value_or(QStringLiteral("<none>"));
    for (const char *f : {"AXEnabled", "AXFocused", "AXShowing"}) {
        const std::optional<bool> set = tree.flag(node, QString::fromLatin1(f));
        parts << QString::fromLatin1(f) + QLatin1Char('=')
                + (set ? (*set ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("<none>"));
    }
    const std::optional<QRectF> frame = tree.frame(node);
    parts << (frame ? QStringLiteral("frame=%1,%2").arg(frame->width()).arg(frame->height())
                    : QStringLiteral("frame=<none>"));
    return parts.join(QLatin1Char(' '));
}

void walk(AccessibleTree &tree, const NodeRef &node, QStringList &out, int depth = 0)
{
    out << QString(depth, QLatin1Char(' ')) + describe(tree, node);
    for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
        walk(tree, child, out, depth + 1);
}

const QStringList kAll = {QStringLiteral("AXRole"),         QStringLiteral("AXTitle"),   QStringLiteral("AXValue"),
                          QStringLiteral("AXSelectedText"), QStringLiteral("AXEnabled"), QStringLiteral("AXFrame"),
                          QStringLiteral("AXChildren")};

} // namespace

class AtspiTreeTest : public QObject {
    Q_OBJECT

    FakeToolkit *m_toolkit = nullptr;
    DBusConnection *m_connection = nullptr;

    // Runs the job on a thread of its own while this thread answers for the toolkit.
    void offThread(const std::function<void()> &job)
    {
        std::unique_ptr<QThread> thread(QThread::create(job));
        thread->start();
        while (!thread->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        thread->wait();
    }

    AtspiTree::Services services(int timeoutMs = 2000)
    {
        AtspiTree::Services s;
        s.connection = m_connection;
        s.timeoutMs = timeoutMs;
        const QByteArray bus = m_toolkit->bus.toUtf8();
        s.application = [bus](qint64 pid) -> std::optional<atspibus::ObjectRef> {
            if (pid != 42)
                return std::nullopt;
            return atspibus::ObjectRef{bus, kRoot.toUtf8()};
        };
        return s;
    }

    NodeRef node(const QString &path, bool topLevel = false)
    {
        return AtspiTree::nodeFor(atspibus::ObjectRef{m_toolkit->bus.toUtf8(), path.toUtf8()}, topLevel);
    }

    // The application: a window with a label, a field with "Buy milk"
    // ("Buy" selected), a password field, a group of `labels` labels and a
    // button.
    void script(int labels = 3)
    {
        auto &o = m_toolkit->objects;
        o.clear();
        const QString window = kPrefix + QStringLiteral("window");
        o[kRoot] = FakeObject{ATSPI_ROLE_APPLICATION, QStringLiteral("helper"), {window}, {}};
        FakeObject w{ATSPI_ROLE_FILLER, QStringLiteral("Shopping"), {}, kRoot};
        w.extents = {0, 0, 400, 300};
        w.states << ATSPI_STATE_ACTIVE;
        w.hitAt = kPrefix + QStringLiteral("field");
        auto add = [&](const QString &name, FakeObject object, const QString &parent) {
            object.parent = parent;
            o[kPrefix + name] = object;
            o[parent].children << kPrefix + name;
        };
        o[window] = w;
        add(QStringLiteral("label"), FakeObject{ATSPI_ROLE_LABEL, QStringLiteral("Shopping list")}, window);
        FakeObject field{ATSPI_ROLE_TEXT, QStringLiteral("Item")};
        field.text = QStringLiteral("Buy milk");
        field.selection = std::pair{0, 3};
        field.states << ATSPI_STATE_FOCUSED;
        add(QStringLiteral("field"), field, window);
        FakeObject password{ATSPI_ROLE_PASSWORD_TEXT, QStringLiteral("Password")};
        password.text = QStringLiteral("hunter2");
        password.selection = std::pair{0, 7};
        add(QStringLiteral("password"), password, window);
        add(QStringLiteral("group"), FakeObject{ATSPI_ROLE_PANEL, QString()}, window);
        for (int i = 0; i < labels; ++i)
            add(QStringLiteral("l%1").arg(i), FakeObject{ATSPI_ROLE_LABEL, QStringLiteral("label %1").arg(i)},
                kPrefix + QStringLiteral("group"));
        FakeObject button{ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("Save")};
        button.actions = {QStringLiteral("activate"), QStringLiteral("Press")};
        add(QStringLiteral("button"), button, window);
        m_toolkit->calls.clear();
        m_toolkit->mostInFlight = 0;
        m_toolkit->doneActions.clear();
        m_toolkit->silent.clear();
        m_toolkit->brokenRole.clear();
        m_toolkit->childrenList = true;
        m_toolkit->identifiers = true;
    }

    QStringList walkOfWindow(bool ahead, int *calls = nullptr, int *callsAhead = nullptr)
    {
        QStringList out;
        offThread([&] {
            AtspiTree tree(services());
            const std::optional<QList<NodeRef>> windows = tree.windows(42);
            if (!windows || windows->isEmpty())
                return;
            if (ahead)
                tree.prefetch({windows->first()}, kAll, 4, AccessibleTree::kPrefetchBudget);
            if (callsAhead)
                *callsAhead = tree.callsSent();
            walk(tree, windows->first(), out);
            if (calls)
                *calls = tree.callsSent();
        });
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
        qDBusRegisterMetaType<Extents>();
        qDBusRegisterMetaType<ActionEntry>();
        qDBusRegisterMetaType<QList<ActionEntry>>();
        qDBusRegisterMetaType<QList<uint>>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
    }

    void init()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        if (!m_toolkit) {
            m_toolkit = new FakeToolkit;
            m_toolkit->bus = QDBusConnection::sessionBus().baseService();
            QVERIFY(QDBusConnection::sessionBus().registerVirtualObject(QStringLiteral("/org/a11y/atspi/accessible"),
                                                                        m_toolkit, QDBusConnection::SubPath));
            DBusError error;
            dbus_error_init(&error);
            m_connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
            dbus_error_free(&error);
            QVERIFY(m_connection);
        }
        script();
    }

    void cleanupTestCase()
    {
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
        }
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/a11y/atspi/accessible"));
        delete m_toolkit;
    }

    void readsAheadAnswerAsReadsOneByOne()
    {
        const QStringList one = walkOfWindow(false);
        const QStringList passwordCalls = m_toolkit->calls.filter(QStringLiteral("password org.a11y.atspi.Text"));
        script();
        int calls = 0, callsAhead = 0;
        const QStringList ahead = walkOfWindow(true, &calls, &callsAhead);
        QCOMPARE(ahead, one);
        // Reading ahead covered every read of the walk: it asked nothing more.
        QVERIFY(callsAhead > 0);
        QCOMPARE(calls, callsAhead);
        QCOMPARE(one.size(), 9);
        QCOMPARE(one.at(0).section(QLatin1Char(' '), 0, 1), QStringLiteral("AXRole=AXWindow AXTitle=Shopping"));
        QVERIFY2(one.at(2).contains(QStringLiteral("AXValue=Buy milk AXSelectedText=Buy AXEnabled=1 AXFocused=1")),
                 qPrintable(one.at(2)));
        QVERIFY2(one.at(3).contains(QStringLiteral("AXRole=AXSecureTextField AXTitle=Password AXValue=<none> "
                                                   "AXSelectedText=<none>")),
                 qPrintable(one.at(3)));
        // A password field's text is never asked for, read ahead or not.
        QCOMPARE(passwordCalls, QStringList());
        QCOMPARE(m_toolkit->calls.filter(QStringLiteral("password org.a11y.atspi.Text")), QStringList());
    }

    void aLevelIsAskedAtOnce()
    {
        script(60);
        m_toolkit->replyDelayMs = 100;
        QStringList out;
        offThread([&] {
            AtspiTree tree(services());
            tree.prefetch({node(kPrefix + QStringLiteral("group"))}, {QStringLiteral("AXTitle")}, 1,
                          AccessibleTree::kPrefetchBudget);
            for (const NodeRef &label :
                 tree.children(node(kPrefix + QStringLiteral("group"))).value_or(QList<NodeRef>()))
                out << tree.text(label, QStringLiteral("AXTitle")).value_or(QString());
        });
        m_toolkit->replyDelayMs = 0;
        QCOMPARE(out.size(), 60);
        QCOMPARE(out.last(), QStringLiteral("label 59"));
        // The sixty names were asked before the first was answered.
        QVERIFY2(m_toolkit->mostInFlight >= 60, qPrintable(QString::number(m_toolkit->mostInFlight)));
    }

    void childrenOneByOneWithoutTheList()
    {
        m_toolkit->childrenList = false;
        const QStringList ahead = walkOfWindow(true);
        QVERIFY(!m_toolkit->calls.filter(QStringLiteral("GetChildAtIndex")).isEmpty());
        m_toolkit->childrenList = true;
        QCOMPARE(ahead, walkOfWindow(false));
        QCOMPARE(ahead.size(), 9);
    }

    void aSilentElementStallsTheWalk()
    {
        m_toolkit->silent.insert(kPrefix + QStringLiteral("l1"));
        bool stalled = false;
        int callsAfter = -1, callsBefore = 0;
        std::optional<QString> title;
        offThread([&] {
            AtspiTree tree(services(300));
            tree.prefetch({node(kPrefix + QStringLiteral("window"))}, kAll, 4, AccessibleTree::kPrefetchBudget);
            stalled = tree.stalled();
            callsBefore = tree.callsSent();
            title = tree.text(node(kPrefix + QStringLiteral("button")), QStringLiteral("AXTitle"));
            callsAfter = tree.callsSent();
        });
        QVERIFY(stalled);
        // Once stalled, the walk asks nothing more and gets nothing.
        QCOMPARE(callsAfter, callsBefore);
        QCOMPARE(title, std::nullopt);
        // The next walk reads again.
        m_toolkit->silent.clear();
        QCOMPARE(walkOfWindow(true).size(), 9);
    }

    void aFailedReadLeavesOnlyItsField()
    {
        m_toolkit->brokenRole.insert(kPrefix + QStringLiteral("field"));
        const QStringList ahead = walkOfWindow(true);
        QCOMPARE(ahead.size(), 9);
        // No role: its text is not read either (it might be a password field).
        QVERIFY2(ahead.at(2).contains(QStringLiteral("AXRole=<none> AXTitle=Item AXValue=<none>")),
                 qPrintable(ahead.at(2)));
        QVERIFY(ahead.at(1).contains(QStringLiteral("AXTitle=Shopping list")));
    }

    void pressTakesClickPressOrActivate_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("done");
        QTest::newRow("press before activate") << QStringList{"activate", "Press"} << 1;
        QTest::newRow("click first") << QStringList{"Press", "CLICK"} << 1;
        QTest::newRow("activate alone") << QStringList{"jump", "activate"} << 1;
        QTest::newRow("none of them") << QStringList{"jump", "toggle"} << -1;
        QTest::newRow("no actions") << QStringList{} << -1;
    }
    void pressTakesClickPressOrActivate()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, done);
        m_toolkit->objects[kPrefix + QStringLiteral("button")].actions = actions;
        bool pressed = false;
        offThread([&] {
            AtspiTree tree(services());
            pressed = tree.press(node(kPrefix + QStringLiteral("button")));
        });
        QCOMPARE(pressed, done >= 0);
        QCOMPARE(m_toolkit->doneActions, done >= 0 ? QList<int>{done} : QList<int>{});
    }

    void hitTestAsksTheShownWindowHoldingThePoint()
    {
        // A second, hidden window over the first answers nothing.
        const QString hidden = kPrefix + QStringLiteral("hidden");
        FakeObject h{ATSPI_ROLE_FRAME, QStringLiteral("Hidden"), {}, kRoot};
        h.states = {ATSPI_STATE_ENABLED};
        h.extents = {0, 0, 400, 300};
        h.hitAt = kPrefix + QStringLiteral("label");
        m_toolkit->objects[hidden] = h;
        m_toolkit->objects[kRoot].children.prepend(hidden);
        std::optional<QString> hitTitle, outside, windowRole;
        offThread([&] {
            AtspiTree tree(services());
            hitTitle = tree.text(tree.elementAt(42, QPoint(20, 20)), QStringLiteral("AXTitle"));
            const NodeRef none = tree.elementAt(42, QPoint(900, 20));
            outside = none ? std::optional<QString>(QStringLiteral("something")) : std::nullopt;
            // The field's parent is a window: a child of the application.
            windowRole = tree.text(tree.parent(node(kPrefix + QStringLiteral("field"))), QStringLiteral("AXRole"));
        });
        QCOMPARE(hitTitle, std::optional<QString>(QStringLiteral("Item")));
        QCOMPARE(outside, std::nullopt);
        QCOMPARE(windowRole, std::optional<QString>(QStringLiteral("AXWindow")));
    }

    // The hit test goes out to the windows seen by the last walk; when the
    // application's windows have changed since, the answer is the new ones'.
    void aHitTestFollowsChangedWindows()
    {
        QHash<qint64, QList<atspibus::ObjectRef>> seen;
        AtspiTree::Services s = services();
        s.windowsSeen = &seen;
        std::optional<QString> before, after, again;
        offThread([&] {
            AtspiTree tree(s);
            before = tree.text(tree.elementAt(42, QPoint(20, 20)), QStringLiteral("AXTitle"));
        });
        QCOMPARE(seen.value(42).size(), 1);
        // A new window in front of the old one, over the point.
        const QString front = kPrefix + QStringLiteral("front");
        FakeObject f{ATSPI_ROLE_FRAME, QStringLiteral("Front"), {}, kRoot};
        f.extents = {0, 0, 100, 100};
        f.hitAt = kPrefix + QStringLiteral("button");
        m_toolkit->objects[front] = f;
        m_toolkit->objects[kRoot].children.prepend(front);
        offThread([&] {
            AtspiTree tree(s);
            after = tree.text(tree.elementAt(42, QPoint(20, 20)), QStringLiteral("AXTitle"));
        });
        offThread([&] {
            AtspiTree tree(s);
            again = tree.text(tree.elementAt(42, QPoint(20, 20)), QStringLiteral("AXTitle"));
        });
        QCOMPARE(before, std::optional<QString>(QStringLiteral("Item")));
        QCOMPARE(after, std::optional<QString>(QStringLiteral("Save")));
        QCOMPARE(again, std::optional<QString>(QStringLiteral("Save")));
        QCOMPARE(seen.value(42).size(), 2);
    }

    // What was read of the element hit last is read again with the next hit
    // test: the next walk that hits it again asks nothing more of it, and
    // sees what it is now.
    void theElementHitLastIsReadWithTheHitTest()
    {
        QHash<qint64, QList<atspibus::ObjectRef>> windows;
        QHash<qint64, AtspiTree::HitSeen> hits;
        AtspiTree::Services s = services();
        s.windowsSeen = &windows;
        s.hitsSeen = &hits;
        struct Seen {
            std::optional<QString> title;
            int callsForTheTitle = -1;
        };
        auto query = [&] {
            Seen seen;
            offThread([&] {
                AtspiTree tree(s);
                const NodeRef hit = tree.elementAt(42, QPoint(20, 20));
                const int before = tree.callsSent();
                tree.prefetch({hit}, {QStringLiteral("AXTitle"), QStringLiteral("AXRole")}, 0,
                              AccessibleTree::kPrefetchBudget);
                seen.title = tree.text(hit, QStringLiteral("AXTitle"));
                seen.callsForTheTitle = tree.callsSent() - before;
            });
            return seen;
        };
        const Seen first = query();
        QCOMPARE(first.title, std::optional<QString>(QStringLiteral("Item")));
        QVERIFY(first.callsForTheTitle > 0);
        m_toolkit->objects[kPrefix + QStringLiteral("field")].name = QStringLiteral("Renamed");
        const Seen second = query();
        QCOMPARE(second.title, std::optional<QString>(QStringLiteral("Renamed")));
        QCOMPARE(second.callsForTheTitle, 0);
        // The pointer moved on to another element.
        m_toolkit->objects[kPrefix + QStringLiteral("window")].hitAt = kPrefix + QStringLiteral("button");
        const Seen third = query();
        QCOMPARE(third.title, std::optional<QString>(QStringLiteral("Save")));
        QVERIFY(third.callsForTheTitle > 0);
    }

    // A toolkit names a role alike for all its elements, and one that does
    // not know "AccessibleId" never will: each is asked once, from walk to
    // walk, and every element still gets its own role's name.
    void aToolkitsCommonAnswersAreAskedOnce()
    {
        m_toolkit->identifiers = false;
        QHash<QByteArray, AtspiTree::Toolkit> toolkits;
        AtspiTree::Services s = services();
        s.toolkits = &toolkits;
        const QStringList elements = {QStringLiteral("label"), QStringLiteral("l0"), QStringLiteral("field"),
                                      QStringLiteral("l1")};
        QStringList names;
        std::optional<QString> identifier = QStringLiteral("unread");
        offThread([&] {
            AtspiTree tree(s);
            for (const QString &e : elements) {
                names << tree.text(node(kPrefix + e), QStringLiteral("AXRoleDescription")).value_or(QString());
                identifier = tree.text(node(kPrefix + e), QStringLiteral("AXIdentifier"));
            }
        });
        const QString label = QStringLiteral("role %1").arg(int(ATSPI_ROLE_LABEL));
        QCOMPARE(names, (QStringList{label, label, QStringLiteral("role %1").arg(int(ATSPI_ROLE_TEXT)), label}));
        QCOMPARE(identifier, std::nullopt);
        QCOMPARE(m_toolkit->calls.filter(QStringLiteral("GetLocalizedRoleName")).size(), 2);
        QCOMPARE(m_toolkit->calls.filter(QStringLiteral("AccessibleId")).size(), 1);
        // The next walk: a new role is asked, a known one and the identifier are not.
        m_toolkit->calls.clear();
        offThread([&] {
            AtspiTree tree(s);
            names = {tree.text(node(kPrefix + QStringLiteral("button")), QStringLiteral("AXRoleDescription"))
                         .value_or(QString()),
                     tree.text(node(kPrefix + QStringLiteral("l2")), QStringLiteral("AXRoleDescription"))
                         .value_or(QString())};
            identifier = tree.text(node(kPrefix + QStringLiteral("button")), QStringLiteral("AXIdentifier"));
        });
        QCOMPARE(names, (QStringList{QStringLiteral("role %1").arg(int(ATSPI_ROLE_PUSH_BUTTON)), label}));
        QCOMPARE(identifier, std::nullopt);
        QCOMPARE(m_toolkit->calls.filter(QStringLiteral("GetLocalizedRoleName")).size(), 1);
        QCOMPARE(m_toolkit->calls.filter(QStringLiteral("AccessibleId")), QStringList());
        // A toolkit that knows the property is asked each time.
        m_toolkit->identifiers = true;
        toolkits.clear();
        offThread([&] {
            AtspiTree tree(s);
            identifier = tree.text(node(kPrefix + QStringLiteral("button")), QStringLiteral("AXIdentifier"));
        });
        QCOMPARE(identifier, std::optional<QString>(QString()));
    }

    // With the pointer at rest a query asks again only what can change: not
    // the element's interfaces, its role's name, a window's role or its
    // parent. Its text is read afresh, and never once it turns into a
    // password field.
    void aPointerAtRestAsksOnlyWhatCanChange()
    {
        QHash<qint64, QList<atspibus::ObjectRef>> windows;
        QHash<qint64, AtspiTree::HitSeen> hits;
        QHash<QByteArray, AtspiTree::Toolkit> toolkits;
        AtspiTree::Services s = services();
        s.windowsSeen = &windows;
        s.hitsSeen = &hits;
        s.toolkits = &toolkits;
        const QStringList reads = {QStringLiteral("AXRole"),       QStringLiteral("AXTitle"),
                                   QStringLiteral("AXValue"),      QStringLiteral("AXRoleDescription"),
                                   QStringLiteral("AXIdentifier"), QStringLiteral("AXFrame"),
                                   QStringLiteral("AXChildren"),   QStringLiteral("AXParent"),
                                   QStringLiteral("AXEnabled")};
        auto query = [&] {
            QStringList out;
            m_toolkit->calls.clear();
            offThread([&] {
                AtspiTree tree(s);
                const NodeRef hit = tree.elementAt(42, QPoint(20, 20));
                tree.prefetch({hit}, reads, 0, AccessibleTree::kPrefetchBudget);
                for (const QString &a :
                     {QStringLiteral("AXRole"), QStringLiteral("AXValue"), QStringLiteral("AXRoleDescription")})
                    out << tree.text(hit, a).value_or(QStringLiteral("<none>"));
                const NodeRef up = tree.parent(hit);
                out << tree.text(up, QStringLiteral("AXRole")).value_or(QStringLiteral("<none>"))
                    << tree.text(up, QStringLiteral("AXTitle")).value_or(QStringLiteral("<none>"));
            });
            return out;
        };
        const QString window = kPrefix + QStringLiteral("window");
        const QString field = kPrefix + QStringLiteral("field");
        const QString textRole = QStringLiteral("role %1").arg(int(ATSPI_ROLE_TEXT));
        QCOMPARE(query(),
                 (QStringList{QStringLiteral("AXTextField"), QStringLiteral("Buy milk"), textRole,
                              QStringLiteral("AXWindow"), QStringLiteral("Shopping")}));
        m_toolkit->objects[field].text = QStringLiteral("Buy bread");
        QCOMPARE(query(),
                 (QStringList{QStringLiteral("AXTextField"), QStringLiteral("Buy bread"), textRole,
                              QStringLiteral("AXWindow"), QStringLiteral("Shopping")}));
        const QStringList calls = m_toolkit->calls;
        for (const QString &unasked : {field + QStringLiteral(" org.a11y.atspi.Accessible.GetInterfaces"),
                                       field + QStringLiteral(" org.a11y.atspi.Accessible.GetLocalizedRoleName"),
                                       window + QStringLiteral(" org.a11y.atspi.Accessible.GetRole"),
                                       window + QStringLiteral(" org.freedesktop.DBus.Properties.Get Parent")})
            QVERIFY2(!calls.contains(unasked), qPrintable(unasked));
        QVERIFY(calls.contains(field + QStringLiteral(" org.a11y.atspi.Text.GetText")));
        // The same element, now a password field.
        m_toolkit->objects[field].role = ATSPI_ROLE_PASSWORD_TEXT;
        const QStringList secret = query();
        QCOMPARE(secret.mid(0, 2), (QStringList{QStringLiteral("AXSecureTextField"), QStringLiteral("<none>")}));
        QCOMPARE(m_toolkit->calls.filter(field + QStringLiteral(" org.a11y.atspi.Text")), QStringList());
    }
};

VANTORIX_TEST(AtspiTreeTest)
#include "tst_AtspiTree.moc"
