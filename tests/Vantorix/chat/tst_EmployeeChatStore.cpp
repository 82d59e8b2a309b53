// The employee store on a private folder with a hand-driven clock: the roster
// on a first start, the files it writes, the debounce, unreadable files kept
// aside, thread file names that stay inside the folder, and the flush at quit.

#include "chat/EmployeeChatStore.h"

#include "support/NotAFile.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QList<ChatMessage> numberedMessages(int count)
{
    QList<ChatMessage> list;
    for (int i = 1; i <= count; ++i)
        list << ChatMessage(i % 2 ? "user" : "assistant", QString::number(i));
    return list;
}

struct StoreRig {
    QTemporaryDir dir;
    ManualClock clock;
    QString folder = dir.filePath("Vantorix");
    QString employeesFile = folder + "/employees.json";

    std::unique_ptr<EmployeeChatStore> open() { return std::make_unique<EmployeeChatStore>(folder, clock, clock); }
    // Lets the debounce pass and the persistence thread finish.
    void settle(EmployeeChatStore &store)
    {
        clock.advance(EmployeeChatStore::kPersistDelayMs);
        store.flush();
    }
};

} // namespace

class EmployeeChatStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartWritesTheRosterAQuarterSecondLater()
    {
        StoreRig rig;
        auto store = rig.open();
        QVERIFY(QDir(rig.folder + "/threads").exists());
        QCOMPARE(store->employees(), AIEmployee::defaultRoster());
        QVERIFY(store->threads().isEmpty());
        rig.clock.advance(200);
        QVERIFY(!QFile::exists(rig.employeesFile));
        rig.settle(*store);
        const QByteArray text = readAll(rig.employeesFile);
        const QJsonArray array = QJsonDocument::fromJson(text).array();
        QCOMPARE(array.size(), 4);
        QVERIFY(array.at(0).toObject().value("isPinned").toBool());
        QVERIFY(!array.at(1).toObject().value("isPinned").toBool());
        // Pretty-printed, members in the record's order.
        QVERIFY(text.contains("\n"));
        QVERIFY(text.indexOf("\"id\"") < text.indexOf("\"name\""));
        QVERIFY(text.indexOf("\"name\"") < text.indexOf("\"role\""));
        QVERIFY(text.indexOf("\"status\"") < text.indexOf("\"unreadCount\""));
        QCOMPARE(QFile(rig.employeesFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void unusableEmployeesFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("empty array") << QByteArray("[]") << false;
        QTest::newRow("bad status") << QByteArray(R"([{"id":"a","name":"A","status":"busy"}])") << true;
        QTest::newRow("not JSON") << QByteArray("{oops") << true;
        QTest::newRow("an object") << QByteArray(R"({"id":"a"})") << true;
    }
    void unusableEmployeesFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, keptAside);
        StoreRig rig;
        writeFile(rig.employeesFile, content);
        if (keptAside)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("\\[EmployeeChatStore\\] Unreadable employees.json kept as .*"));
        auto store = rig.open();
        QCOMPARE(store->employees(), AIEmployee::defaultRoster());
        rig.settle(*store);
        QCOMPARE(QJsonDocument::fromJson(readAll(rig.employeesFile)).array().size(), 4);
        const QStringList aside = QDir(rig.folder).entryList({"employees.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        if (keptAside)
            QCOMPARE(readAll(rig.folder + "/" + aside.first()), content);
    }

    // What is no regular file where the employees or a thread are kept (a
    // FIFO nobody writes to, a link to /dev/zero, a file far too large) is
    // set aside at once, and the store starts as with an unreadable file.
    void notAFileIsSetAside_data()
    {
        QTest::addColumn<testsupport::NotAFile>("kind");
        QTest::addColumn<QString>("file");
        for (const QString &file : {QStringLiteral("employees.json"), QStringLiteral("threads/default-leo.json")}) {
            QTest::addRow("%s, FIFO", qPrintable(file)) << testsupport::NotAFile::Fifo << file;
            QTest::addRow("%s, link to /dev/zero", qPrintable(file)) << testsupport::NotAFile::LinkToDevZero << file;
            QTest::addRow("%s, past 64 MiB", qPrintable(file)) << testsupport::NotAFile::Oversized << file;
        }
    }
    void notAFileIsSetAside()
    {
        QFETCH(testsupport::NotAFile, kind);
        QFETCH(QString, file);
        StoreRig rig;
        const QString path = rig.folder + "/" + file;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(testsupport::makeNotAFile(kind, path, 64 * 1024 * 1024));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[EmployeeChatStore\\] Unreadable "
                                                + QRegularExpression::escape(QFileInfo(file).fileName())
                                                + " kept as .*"));
        testsupport::FifoReleaser releaser(path);
        auto store = rig.open();
        QVERIFY2(releaser.finish(), "the store waited for a writer of the FIFO");
        QCOMPARE(store->employees(), AIEmployee::defaultRoster());
        QVERIFY(store->messages("default-leo").isEmpty());
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList({QFileInfo(file).fileName() + ".corrupt-*"}, QDir::Files | QDir::System)
                     .size(),
                 1);
        rig.settle(*store);
        QCOMPARE(QJsonDocument::fromJson(readAll(rig.employeesFile)).array().size(), 4);
    }

    void loadsOnlyLowerCaseJsonThreads()
    {
        StoreRig rig;
        writeFile(rig.folder + "/threads/notes.txt", R"([{"role":"user","content":"x"}])");
        writeFile(rig.folder + "/threads/default-sofia.JSON", R"([{"role":"user","content":"x"}])");
        writeFile(rig.folder + "/threads/default-leo.json", R"([{"role":"user","content":"hi"}])");
        auto store = rig.open();
        QCOMPARE(store->threads().keys(), QStringList{"default-leo"});
        QCOMPARE(store->messages("default-leo").first().content, QStringLiteral("hi"));
    }

    void unreadableThreadIsKeptAside()
    {
        StoreRig rig;
        writeFile(rig.folder + "/threads/default-leo.json", "[{\"role\":1}]");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[EmployeeChatStore\\] Unreadable default-leo.json kept as .*"));
        auto store = rig.open();
        QVERIFY(store->messages("default-leo").isEmpty());
        store->setMessages({ChatMessage("user", "new")}, "default-leo");
        rig.settle(*store);
        QCOMPARE(QDir(rig.folder + "/threads").entryList({"default-leo.json.corrupt-*"}).size(), 1);
    }

    void sixtyMessagesKeepTheNewestFifty()
    {
        StoreRig rig;
        auto store = rig.open();
        store->setMessages(numberedMessages(60), "default-leo");
        QCOMPARE(store->messages("default-leo").size(), 50);
        QCOMPARE(store->messages("default-leo").first().content, QStringLiteral("11"));
        rig.settle(*store);
        const QJsonArray file = QJsonDocument::fromJson(readAll(rig.folder + "/threads/default-leo.json")).array();
        QCOMPARE(file.size(), 50);
        QCOMPARE(file.last().toObject(), (QJsonObject{{"role", "assistant"}, {"content", "60"}}));
        QCOMPARE(file.first().toObject().keys().size(), 2);
    }

    // A reply that grows: its text joins in place (messageGrew only), the
    // file follows at least every quarter second while it grows, and a thread
    // that would pass its size is cut as setMessages cuts it.
    void aGrowingReplyIsWrittenWhileItGrows()
    {
        StoreRig rig;
        auto store = rig.open();
        rig.settle(*store);
        const QString id = QStringLiteral("default-sofia");
        QList<ChatMessage> thread = numberedMessages(3);
        const ChatMessage reply("assistant", QString());
        thread << reply;
        store->setMessages(thread, id);
        rig.settle(*store);
        QSignalSpy published(store.get(), &EmployeeChatStore::threadsChanged);
        QSignalSpy grew(store.get(), &EmployeeChatStore::messageGrew);
        const QString file = store->threadFilePath(id);
        const auto stored = [&file] {
            return QJsonDocument::fromJson(readAll(file)).array().last().toObject().value("content").toString();
        };
        QString expected;
        const int writesBefore = store->writeCount();
        for (int i = 0; i < 10; ++i) {
            QVERIFY(store->appendToMessage(id, reply.id, QString::number(i)));
            expected += QString::number(i);
            rig.clock.advance(100);
        }
        // Written while it grew (a piece every 0.1 s), not only after it stopped.
        QVERIFY2(store->writeCount() - writesBefore >= 3, qPrintable(QString::number(store->writeCount())));
        QCOMPARE(store->messages(id).last().content, expected);
        QCOMPARE(store->message(id, reply.id)->content, expected);
        QCOMPARE(published.count(), 0);
        QCOMPARE(grew.count(), 10);
        QCOMPARE(grew.first().at(0).toString(), id);
        QCOMPARE(grew.first().at(1).value<QUuid>(), reply.id);
        rig.settle(*store);
        QCOMPARE(stored(), expected);
        QVERIFY(!store->appendToMessage(id, QUuid::createUuid(), QStringLiteral("x")));
        QVERIFY(!store->appendToMessage(QStringLiteral("nobody"), reply.id, QStringLiteral("x")));

        // Past the thread's size: the oldest messages go, as setMessages does.
        const QString big(EmployeeChatStore::kMaxStoredThreadBytes / 2, QLatin1Char('a'));
        store->setMessages({ChatMessage("user", big), ChatMessage("assistant", QStringLiteral("b"))}, id);
        const QUuid last = store->messages(id).last().id;
        QVERIFY(store->appendToMessage(id, last, big));
        QCOMPARE(store->messages(id).size(), 1);
        QCOMPARE(store->messages(id).first().content.size(), big.size() + 1);
        QCOMPARE(published.count(), 2);
    }

    void latestMessageTime_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<int>("stampedFrom"); // -1: not stamped
        QTest::addColumn<bool>("employeesWritten");
        QTest::newRow("system last, assistant before")
            << "default-leo" << QStringList{"user", "assistant", "system"} << 1 << true;
        QTest::newRow("empty thread") << "default-leo" << QStringList{} << -1 << false;
        QTest::newRow("unknown employee") << "nobody" << QStringList{"user"} << -1 << false;
    }
    void latestMessageTime()
    {
        QFETCH(QString, employee);
        QFETCH(QStringList, roles);
        QFETCH(int, stampedFrom);
        QFETCH(bool, employeesWritten);
        StoreRig rig;
        auto store = rig.open();
        rig.settle(*store); // the roster's first write
        QFile::remove(rig.employeesFile);
        QList<ChatMessage> messages;
        for (int i = 0; i < roles.size(); ++i) {
            ChatMessage m(roles.at(i), QString::number(i));
            m.timestamp = QDateTime(QDate(2026, 2, 1), QTime(10, i), Qt::UTC);
            messages << m;
        }
        store->setMessages(messages, employee);
        rig.settle(*store);
        QVERIFY(QFile::exists(store->threadFilePath(employee)));
        if (roles.isEmpty())
            QCOMPARE(readAll(store->threadFilePath(employee)), QByteArray("[]"));
        QCOMPARE(QFile::exists(rig.employeesFile), employeesWritten);
        const auto leo = store->employees().at(2);
        if (stampedFrom >= 0)
            QCOMPARE(leo.lastMessageAt, messages.at(stampedFrom).timestamp);
        else
            QVERIFY(!leo.lastMessageAt);
    }

    void threeSavesInATenthOfASecondWriteOnce()
    {
        StoreRig rig;
        auto store = rig.open();
        rig.settle(*store);
        const int before = store->writeCount();
        store->markRead("default-sofia");
        rig.clock.advance(50);
        store->setStatus(EmployeeStatus::Working, "default-sofia");
        rig.clock.advance(50);
        QList<AIEmployee> edited = store->employees();
        edited[1].name = "Sofia B";
        store->setEmployees(edited);
        store->saveEmployees();
        rig.clock.advance(249);
        QCOMPARE(store->writeCount(), before);
        rig.settle(*store);
        QCOMPARE(store->writeCount(), before + 1);
        const QJsonObject sofia = QJsonDocument::fromJson(readAll(rig.employeesFile)).array().at(1).toObject();
        QCOMPARE(sofia.value("name").toString(), QStringLiteral("Sofia B"));
        QCOMPARE(sofia.value("status").toString(), QStringLiteral("working"));
    }

    void idsNeverLeaveTheThreadsFolder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("parent path") << "../x";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("unicode and space") << QString::fromUtf8("Zoë team");
        QTest::newRow("percent") << "50%";
    }
    void idsNeverLeaveTheThreadsFolder()
    {
        QFETCH(QString, id);
        StoreRig rig;
        {
            auto store = rig.open();
            store->setMessages({ChatMessage("user", "hello")}, id);
            rig.settle(*store);
            const QFileInfo file(store->threadFilePath(id));
            QCOMPARE(file.absolutePath(), QDir(rig.folder + "/threads").absolutePath());
            QVERIFY(file.exists());
        }
        QCOMPARE(QDir(rig.folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1); // employees.json
        auto again = rig.open();
        QCOMPARE(again->threads().keys(), QStringList{id});
        QCOMPARE(again->messages(id).first().content, QStringLiteral("hello"));
    }

    void aWritePendingAtQuitLands()
    {
        StoreRig rig;
        {
            auto store = rig.open();
            store->setMessages({ChatMessage("user", "last words")}, "default-aria");
            // No time passes: the store goes with its writes still waiting.
        }
        QVERIFY(readAll(rig.folder + "/threads/default-aria.json").contains("last words"));
        QCOMPARE(QJsonDocument::fromJson(readAll(rig.employeesFile)).array().size(), 4);
    }

    void restartKeepsRolesAndContents()
    {
        StoreRig rig;
        QList<ChatMessage> sent{ChatMessage("user", "a"), ChatMessage("assistant", "b")};
        {
            auto store = rig.open();
            store->setMessages(sent, "default-vantorix");
            store->markRead("default-vantorix");
        }
        auto store = rig.open();
        const QList<ChatMessage> loaded = store->messages("default-vantorix");
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded.at(1).role, QStringLiteral("assistant"));
        QCOMPARE(loaded.at(1).content, QStringLiteral("b"));
        QVERIFY(loaded.at(1).id != sent.at(1).id);
        QCOMPARE(store->employees().first().lastMessageAt, sent.at(1).timestamp);
    }

    void selectedEmployeeFallsBackToTheFirst()
    {
        StoreRig rig;
        auto store = rig.open();
        QCOMPARE(store->selectedEmployee()->id, QStringLiteral("default-vantorix"));
        store->setSelectedEmployeeId(QStringLiteral("default-leo"));
        QCOMPARE(store->selectedEmployee()->id, QStringLiteral("default-leo"));
        QList<AIEmployee> without = store->employees();
        without.removeAt(2);
        store->setEmployees(without);
        QCOMPARE(store->selectedEmployee()->id, QStringLiteral("default-vantorix"));
        store->setEmployees({});
        QVERIFY(!store->selectedEmployee());
    }
};

VANTORIX_TEST(EmployeeChatStoreTest)
#include "tst_EmployeeChatStore.moc"
