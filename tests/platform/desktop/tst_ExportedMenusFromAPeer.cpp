// Exported menus read over a private session bus from a peer that answers
// badly: a flood of items, groups that link to new groups without end, an
// answer of another signature, no answer at all, a layout nested well below
// the levels read, submenus that never fill. The peer is served by this
// process; the reads run on a thread of their own over another connection.

#include "platform/desktop/linux/DBusExportedMenus.h"

#include "support/TestRunner.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

struct PeerLink {
    uint group = 0;
    uint menu = 0;
};
struct PeerMenu {
    uint group = 0;
    uint menu = 0;
    QList<QVariantMap> items;
};
struct PeerNode {
    int id = 0;
    QVariantMap properties;
    QList<QDBusVariant> children;
};

} // namespace

Q_DECLARE_METATYPE(PeerLink)
Q_DECLARE_METATYPE(PeerMenu)
Q_DECLARE_METATYPE(PeerNode)

namespace {

QDBusArgument &operator<<(QDBusArgument &a, const PeerLink &l)
{
    a.beginStructure();
    a << l.group << l.menu;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, PeerLink &l)
{
    a.beginStructure();
    a >> l.group >> l.menu;
    a.endStructure();
    return a;
}
QDBusArgument &operator<<(QDBusArgument &a, const PeerMenu &m)
{
    a.beginStructure();
    a << m.group << m.menu << m.items;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, PeerMenu &m)
{
    a.beginStructure();
    a >> m.group >> m.menu >> m.items;
    a.endStructure();
    return a;
}
QDBusArgument &operator<<(QDBusArgument &a, const PeerNode &n)
{
    a.beginStructure();
    a << n.id << n.properties << n.children;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, PeerNode &n)
{
    a.beginStructure();
    a >> n.id >> n.properties >> n.children;
    a.endStructure();
    return a;
}

const QString kPeerPath = QStringLiteral("/peer");

// Answers each call with what `answer` makes of it (no message: no answer).
class ScriptedPeer : public QDBusVirtualObject {
public:
    std::function<std::optional<QDBusMessage>(const QDBusMessage &)> answer;
    QStringList calls;

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        calls << message.member();
        if (const std::optional<QDBusMessage> reply = answer(message))
            connection.send(*reply);
        return true;
    }
};

QVariantMap menuItem(const QString &label, const QString &action)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("action"), action}};
}

QVariantMap submenuItem(const QString &label, uint group)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral(":submenu"), QVariant::fromValue(PeerLink{group, 0})}};
}

QDBusMessage startAnswer(const QDBusMessage &call, const QList<PeerMenu> &menus)
{
    QDBusMessage reply = call.createReply();
    reply << QVariant::fromValue(menus);
    return reply;
}

QDBusMessage layoutAnswer(const QDBusMessage &call, const PeerNode &root)
{
    QDBusMessage reply = call.createReply();
    reply << 1u << QVariant::fromValue(root);
    return reply;
}

int levelsOf(const exportedmenus::DbusmenuNode &node)
{
    int most = 0;
    for (const exportedmenus::DbusmenuNode &child : node.children)
        most = std::max(most, levelsOf(child));
    return 1 + most;
}

int itemsOf(const exportedmenus::GMenuMenus &menus)
{
    int n = 0;
    for (const QList<exportedmenus::GMenuItem> &items : menus)
        n += int(items.size());
    return n;
}

} // namespace

class ExportedMenusFromAPeerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qDBusRegisterMetaType<PeerLink>();
        qDBusRegisterMetaType<PeerMenu>();
        qDBusRegisterMetaType<QList<PeerMenu>>();
        qDBusRegisterMetaType<PeerNode>();
    }

    void cleanup()
    {
        if (m_registered)
            QDBusConnection::sessionBus().unregisterObject(kPeerPath);
        m_registered = false;
    }

    void aFloodOfItemsIsReadToTheBudget()
    {
        if (!servePeer())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        // Made before the call, so that the answer goes out well within the call's time-out.
        PeerMenu menu;
        for (int i = 0; i < 4 * exportedmenus::Limits{}.maxVisits; ++i)
            menu.items << menuItem(QStringLiteral("Item %1").arg(i), QStringLiteral("app.a"));
        m_peer.answer = [menu](const QDBusMessage &call) -> std::optional<QDBusMessage> {
            return startAnswer(call, {menu});
        };
        const exportedmenus::GMenuMenus menus = readMenuModel();
        QCOMPARE(itemsOf(menus), exportedmenus::Limits{}.maxVisits - 1);
        QCOMPARE(menus.value({0, 0}).first().label, QStringLiteral("Item 0"));
        QTRY_COMPARE(m_peer.calls, (QStringList{"Start", "End"}));
    }

    // Each group links to one more: the reader asks a bounded number of rounds.
    void groupsWithoutEndAreAskedForABoundedNumberOfRounds()
    {
        if (!servePeer())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        m_peer.answer = [](const QDBusMessage &call) -> std::optional<QDBusMessage> {
            if (call.member() != QLatin1String("Start"))
                return std::nullopt;
            QList<PeerMenu> menus;
            const QVariant groups = call.arguments().value(0);
            QList<uint> asked;
            if (groups.userType() == qMetaTypeId<QDBusArgument>())
                groups.value<QDBusArgument>() >> asked;
            else
                asked = groups.value<QList<uint>>();
            for (uint g : asked)
                menus << PeerMenu{g, 0, {submenuItem(QStringLiteral("Next"), g + 1)}};
            return startAnswer(call, menus);
        };
        const exportedmenus::GMenuMenus menus = readMenuModel();
        QCOMPARE(menus.size(), DBusExportedMenus::kMaxRounds);
        QTRY_COMPARE(m_peer.calls.count(QStringLiteral("Start")), DBusExportedMenus::kMaxRounds);
        QTRY_COMPARE(m_peer.calls.count(QStringLiteral("End")), 1);
    }

    void anAnswerOfAnotherSignatureIsNotRead()
    {
        if (!servePeer())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        m_peer.answer = [](const QDBusMessage &call) -> std::optional<QDBusMessage> {
            QDBusMessage reply = call.createReply();
            reply << QStringList{QStringLiteral("File"), QStringLiteral("Edit")};
            return reply;
        };
        QVERIFY(readMenuModel().isEmpty());
        QVERIFY(!readDbusmenu().has_value());
    }

    // A peer that never answers costs one call's time-out, not more.
    void aSilentPeerEndsTheReading()
    {
        if (!servePeer())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        m_peer.answer = [](const QDBusMessage &) -> std::optional<QDBusMessage> { return std::nullopt; };
        QVERIFY(readMenuModel().isEmpty());
        QTRY_COMPARE(m_peer.calls, (QStringList{"Start", "End"}));
        QVERIFY(!readDbusmenu().has_value());
    }

    void aDeepLayoutIsReadToTheLevelLimit()
    {
        if (!servePeer())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        m_peer.answer = [](const QDBusMessage &call) -> std::optional<QDBusMessage> {
            if (call.member() != QLatin1String("GetLayout"))
                return std::nullopt;
            PeerNode node{10, {{QStringLiteral("label"), QStringLiteral("Leaf")}}, {}};
            for (int id = 9; id >= 0; --id) {
                PeerNode parent{id, {{QStringLiteral("label"), QStringLiteral("Level %1").arg(id)}}, {}};
                parent.children << QDBusVariant(QVariant::fromValue(node));
                node = parent;
            }
            return layoutAnswer(call, node);
        };
        const std::optional<exportedmenus::DbusmenuNode> root = readDbusmenu();
        QVERIFY(root.has_value());
        // The root and the four levels below it.
        QCOMPARE(levelsOf(*root), exportedmenus::Limits{}.maxLevels + 1);
        QCOMPARE(root->children.first().properties.value("label").toString(), QStringLiteral("Level 1"));
    }

    // Each layout shows a new submenu that is still empty: the reader asks
    // them to fill themselves a bounded number of times.
    void submenusThatNeverFillAreAskedForABoundedNumberOfRounds()
    {
        if (!servePeer())
            QSKIP("needs a session bus: the CTest entry runs it under dbus-run-session");
        auto layouts = std::make_shared<int>(0);
        m_peer.answer = [layouts](const QDBusMessage &call) -> std::optional<QDBusMessage> {
            if (call.member() == QLatin1String("GetLayout")) {
                ++*layouts;
                PeerNode root;
                root.children << QDBusVariant(
                    QVariant::fromValue(PeerNode{*layouts, {{"label", "File"}, {"children-display", "submenu"}}, {}}));
                return layoutAnswer(call, root);
            }
            QDBusMessage reply = call.createReply();
            reply << QVariant::fromValue(QList<int>{*layouts}) << QVariant::fromValue(QList<int>{});
            return reply;
        };
        const std::optional<exportedmenus::DbusmenuNode> root = readDbusmenu();
        QVERIFY(root.has_value());
        QTRY_COMPARE(m_peer.calls.count(QStringLiteral("GetLayout")), 1 + DBusExportedMenus::kMaxRounds);
        QCOMPARE(m_peer.calls.count(QStringLiteral("AboutToShowGroup")), DBusExportedMenus::kMaxRounds);
    }

private:
    bool servePeer()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        m_peer.calls.clear();
        m_registered = bus.registerVirtualObject(kPeerPath, &m_peer);
        return m_registered;
    }

    // A read on a thread of its own over its own connection, while this
    // thread serves the peer.
    template<class T>
    T onAThread(const std::function<T(QDBusConnection &, const QString &)> &read)
    {
        const QString service = QDBusConnection::sessionBus().baseService();
        std::optional<T> result;
        std::atomic<bool> done = false;
        std::thread reader([&] {
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("reader"));
            result = read(bus, service);
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 20000);
        reader.join();
        QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
        if (!finished)
            qFatal("the read did not end");
        return *result;
    }

    exportedmenus::GMenuMenus readMenuModel()
    {
        return onAThread<exportedmenus::GMenuMenus>([](QDBusConnection &bus, const QString &service) {
            return DBusExportedMenus::readMenuModel(bus, service, kPeerPath,
                                                    QDeadlineTimer(DBusExportedMenus::kReadingDeadlineMs));
        });
    }

    std::optional<exportedmenus::DbusmenuNode> readDbusmenu()
    {
        return onAThread<std::optional<exportedmenus::DbusmenuNode>>([](QDBusConnection &bus, const QString &service) {
            return DBusExportedMenus::readDbusmenu(bus, service, kPeerPath,
                                                   QDeadlineTimer(DBusExportedMenus::kReadingDeadlineMs));
        });
    }

    ScriptedPeer m_peer;
    bool m_registered = false;
};

VANTORIX_TEST(ExportedMenusFromAPeerTest)
#include "tst_ExportedMenusFromAPeer.moc"
